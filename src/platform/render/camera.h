#pragma once
// Camera: a perspective camera on a scene object. It looks along its object's forward (+z) axis with y
// up; screen points are render pixels with the origin at the bottom-left and z as the distance in world
// units in front of the camera (the depth of camera space). The first enabled camera is the main one.
//
// Before each culling pass the renderer calls the pre-cull listeners (FixClothBounds-style fix-ups of
// renderer bounds belong there). A listener belongs to a component and is dropped with it.
#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

class Camera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  Color backgroundColor = Color::FromHex(0x314d79);

  // The main camera: the first enabled one; nullptr when none.
  static Camera* instance();
  static const std::vector<Camera*>& allCameras();

  // Width / height of the render target, unless SetAspect fixed it.
  float aspect() const;
  void SetAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_.reset(); }
  // The target size in pixels: the screen's render resolution unless set (tests, off-screen shots).
  int pixelWidth() const;
  int pixelHeight() const;
  void SetPixelSize(int width, int height);

  Matrix4x4 worldToCameraMatrix() const;  // view: world to camera space (+z forward)
  Matrix4x4 projectionMatrix() const;     // camera space to GL clip space (depth -1..1)
  Matrix4x4 viewProjection() const { return projectionMatrix() * worldToCameraMatrix(); }

  // Render pixels (x, y) and a distance z in front of the camera to a world point; nullopt when the
  // camera or the point cannot be converted (no target size, z not finite).
  std::optional<Vector3> TryScreenToWorldPoint(const Vector3& screen) const;
  // As above; asserts that the conversion worked.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // World point to render pixels, z = distance in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;

  using PreCull = std::function<void(Camera&)>;
  static void AddPreCullListener(Component* owner, PreCull fn);
  static void RemovePreCullListeners(Component* owner);
  // Called by renderers right before culling.
  void FirePreCull();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::optional<float> aspect_;
  int pixelW_ = 0, pixelH_ = 0;
  struct Listener {
    Ref<Component> owner;
    PreCull fn;
  };
  static inline std::vector<Listener> preCull_;
};
