#pragma once
// Transform: position, rotation and scale relative to the parent object. World values are composed from the
// parent chain on each read. RectTransform adds the UI layout fields; the UI toolkit computes its rect.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/screen.h"

class Transform : public Component {
 public:
  Vector3 localPosition{0, 0, 0};
  Quaternion localRotation{1, 0, 0, 0};
  Vector3 localScale{1, 1, 1};

  Transform* parent() const;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 position() const;
  void SetPosition(const Vector3& world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 lossyScale() const;
  Vector3 localEulerAngles() const { return EulerFromQuaternion(localRotation); }
  void SetLocalEulerAngles(const Vector3& e) { localRotation = QuaternionFromEuler(e); }
  Vector3 eulerAngles() const { return EulerFromQuaternion(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(QuaternionFromEuler(e)); }
  Vector3 forward() const;  // +z
  Vector3 right() const;    // +x
  Vector3 up() const;       // +y
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const;
  void Rotate(const Vector3& eulerDegrees);  // in local space
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = {0, 1, 0});
  Transform* Find(const std::string& path) const;
};

class RectTransform : public Transform {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // The offsets of the lower-left and upper-right corners from their anchors (derived from the fields above).
  Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Stretches over the whole parent.
  void Stretch();

  // The rect in the local space of this object (origin at the pivot), from the last layout pass.
  Rect rect() const { return rect_; }
  void SetLayoutRect(Rect r) { rect_ = r; }
  // The map from this rect's local space to its canvas's space (canvas units, origin bottom-left), from the
  // last layout pass; `laidOut` is false until a canvas has laid the rect out.
  const glm::mat3& canvasMatrix() const { return canvasMatrix_; }
  void SetCanvasMatrix(const glm::mat3& m) {
    canvasMatrix_ = m;
    laidOut_ = true;
  }
  bool laidOut() const { return laidOut_; }
  // The rect's centre in canvas units.
  Vector2 canvasCenter() const {
    const Vector3 c = canvasMatrix_ * Vector3(rect_.x + rect_.width * 0.5f, rect_.y + rect_.height * 0.5f, 1);
    return {c.x, c.y};
  }

 private:
  Rect rect_{};
  glm::mat3 canvasMatrix_{1.f};
  bool laidOut_ = false;
};
