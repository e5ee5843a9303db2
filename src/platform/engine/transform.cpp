/*
 * Derives world-space values from the local fields by recursing up the parent chain, and turns
 * world values back into local ones for the setters. Nothing is cached, so a change to a parent
 * shows in the next read, and each read costs a walk to the root. The RectTransform part rewrites
 * size and position together so that the opposite corner stays put.
 */
#include "platform/engine/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/game_object.h"

Transform* Transform::parent() const {
  GameObject* p = gameObject()->parent();
  return p ? &p->transform() : nullptr;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  // Applied right to left: scale, then rotate, then translate. With scale 2, no rotation and
  // position (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
  Matrix4x4 local = glm::translate(Matrix4x4(1), localPosition) * glm::mat4_cast(localRotation) *
                    glm::scale(Matrix4x4(1), localScale);
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * local : local;
}

// Needs a non-zero scale on every axis up the chain, as a zero makes the matrix singular;
// SetPosition under a parent relies on this too.
Matrix4x4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const Vector3& world) {
  const Transform* p = parent();
  localPosition = p ? p->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const Quaternion& world) {
  const Transform* p = parent();
  // Undoes the parent's rotation on the left, so that rotation() multiplies back to `world`.
  localRotation = p ? glm::inverse(p->rotation()) * world : world;
}

// Multiplies scales axis by axis and ignores rotations, so it is exact only when rotations keep
// the axes aligned.
Vector3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale : localScale;
}

Vector3 Transform::forward() const {
  return rotation() * Vector3(0, 0, 1);
}
Vector3 Transform::right() const {
  return rotation() * Vector3(1, 0, 0);
}
Vector3 Transform::up() const {
  return rotation() * Vector3(0, 1, 0);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return Vector3(localToWorldMatrix() * Vector4(local, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return Vector3(worldToLocalMatrix() * Vector4(world, 1));
}
Vector3 Transform::TransformDirection(const Vector3& local) const {
  return rotation() * local;
}

void Transform::Rotate(const Vector3& e) {
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  localRotation = localRotation * QuaternionFromEuler(e);
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 dir = target - position();
  // A target at the object's own position gives no direction to normalize, so the rotation stays.
  if (glm::length(dir) < 1e-6f) return;
  // quatLookAtLH points +z at the target, matching forward().
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

Transform* Transform::Find(const std::string& path) const {
  GameObject* g = gameObject()->FindChild(path);
  return g ? &g->transform() : nullptr;
}

void RectTransform::SetOffsetMin(Vector2 v) {
  // Read first, because offsetMax() depends on the fields changed below. With size 100, pivot 0.5
  // and position 0, moving the minimum from -50 to -30 gives size 80 and position 10, and the
  // maximum stays 50.
  const Vector2 max = offsetMax();
  sizeDelta = max - v;
  anchoredPosition = v + sizeDelta * pivot;
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 min = offsetMin();
  sizeDelta = v - min;
  anchoredPosition = min + sizeDelta * pivot;
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}
