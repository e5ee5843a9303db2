/*
 * Enabled cameras sit in one list in the order they were enabled, and the front entry is the main
 * camera. The two screen conversions share the half-angle tangent, the aspect and the object's
 * rigid pose, so one undoes the other at non-zero depth. Pre-cull listeners are shared by all
 * cameras, and each call is passed the camera that fired it.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/assert.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/transform.h"

namespace {
std::vector<Camera*> g_cameras;
}

Camera* Camera::instance() {
  return g_cameras.empty() ? nullptr : g_cameras.front();
}
const std::vector<Camera*>& Camera::allCameras() {
  return g_cameras;
}

void Camera::OnEnable() {
  g_cameras.push_back(this);
}
void Camera::OnDisable() {
  // Disabling the front camera makes the next one in the list the main camera; enabling it again
  // puts it at the back.
  g_cameras.erase(std::remove(g_cameras.begin(), g_cameras.end(), this), g_cameras.end());
}

int Camera::pixelWidth() const {
  // Zero or less means not set, and width and height fall back to the screen independently.
  return pixelW_ > 0 ? pixelW_ : Screen::width();
}
int Camera::pixelHeight() const {
  return pixelH_ > 0 ? pixelH_ : Screen::height();
}
void Camera::SetPixelSize(int width, int height) {
  pixelW_ = width;
  pixelH_ = height;
}

float Camera::aspect() const {
  if (aspect_) return *aspect_;
  const int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Rigid part only: a scaled camera object must not squash the view.
  const Transform& t = transform();
  Matrix4x4 camToWorld = glm::mat4_cast(t.rotation());
  camToWorld[3] = Vector4(t.position(), 1.f);
  return glm::inverse(camToWorld);
}

Matrix4x4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad, aspect(), nearClipPlane, farClipPlane);
}

std::optional<Vector3> Camera::TryScreenToWorldPoint(const Vector3& screen) const {
  const int w = pixelWidth(), h = pixelHeight();
  if (w <= 0 || h <= 0 || !std::isfinite(screen.x) || !std::isfinite(screen.y) || !std::isfinite(screen.z)) {
    return std::nullopt;
  }
  const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad / 2);
  const float ndcX = 2.f * screen.x / static_cast<float>(w) - 1.f;
  const float ndcY = 2.f * screen.y / static_cast<float>(h) - 1.f;
  // With a 60 degree field of view on a 200 x 100 target, (200, 50, 10) has ndc (1, 0) and becomes
  // about (11.5, 0, 10) in camera space.
  const Vector3 local(ndcX * screen.z * tanHalf * aspect(), ndcY * screen.z * tanHalf, screen.z);
  const Transform& t = transform();
  const Vector3 world = t.position() + t.rotation() * local;
  // Finite input can still overflow to infinity in the products above.
  if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z)) return std::nullopt;
  return world;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  auto p = TryScreenToWorldPoint(screen);
  PONDREL_ASSERT(p.has_value(),
                 "Camera::ScreenToWorldPoint failed: the camera has no target size or the point is not finite. "
                 "Use TryScreenToWorldPoint where that can happen.");
  return *p;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Vector3 local = Vector3(worldToCameraMatrix() * Vector4(world, 1.f));
  const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad / 2);
  // A point in the camera's own plane has no projection, and the divisions below would give
  // infinity or NaN.
  if (local.z == 0) return {0, 0, 0};
  const float ndcX = local.x / (local.z * tanHalf * aspect());
  const float ndcY = local.y / (local.z * tanHalf);
  // Behind the camera the negative depth also mirrors x and y, so check z before using them.
  return {(ndcX + 1) / 2 * pixelWidth(), (ndcY + 1) / 2 * pixelHeight(), local.z};
}

void Camera::AddPreCullListener(Component* owner, PreCull fn) {
  PONDREL_ASSERT(owner && fn, "Camera::AddPreCullListener needs an owning component and a function.");
  preCull_.push_back({Ref<Component>(owner), std::move(fn)});
}

void Camera::RemovePreCullListeners(Component* owner) {
  // Entries whose owner is already gone are swept out too.
  std::erase_if(preCull_, [owner](const Listener& l) { return !l.owner || l.owner.Get() == owner; });
}

void Camera::FirePreCull() {
  std::erase_if(preCull_, [](const Listener& l) { return !l.owner; });
  const auto listeners = preCull_;  // a listener may add or remove listeners
  for (const Listener& l : listeners) {
    // Tested again because an earlier listener may have destroyed or disabled this owner. A
    // disabled owner is skipped but stays registered.
    if (l.owner && l.owner->isActiveAndEnabled()) l.fn(*this);
  }
}
