/*
 * Checks the camera's conversions between pixels and world points against hand-derived geometry.
 * The first test leaves the target size to the screen and uses an unmoved camera, so world axes
 * match view axes; each result is then carried back through the projection matrix and the inverse
 * conversion. The second gives the camera its own pixel size, a position and a turn, then feeds it
 * input that cannot be converted.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/screen.h"
#include "support/test_app.h"

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct Shape {
  const char* name;
  int width, height;
};

TEST(CameraTest, ScreenToWorldAtTheFoodDepthLookingAlongZ) {
  TestApp app;
  Camera* cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
  app.Step();
  ASSERT_EQ(Camera::instance(), cam);
  // The game's field of view: 11.25 degrees / aspect in portrait, 11.25 in landscape.
  for (const Shape& s : {Shape{"portrait", 640, 1138}, Shape{"landscape", 1138, 640}}) {
    SCOPED_TRACE(s.name);
    Screen::SetNative(s.width, s.height);
    Screen::SetResolution(s.width, s.height, false);
    const float aspect = static_cast<float>(s.width) / s.height;
    EXPECT_FLOAT_EQ(cam->aspect(), aspect);
    cam->fieldOfView = aspect < 1 ? 11.25f / aspect : 11.25f;
    // Half the view's height at depth 6.74. In portrait the aspect is about 0.562, so the field of
    // view is about 20 degrees, halfH about 1.189 and halfW about 0.669.
    const float halfH = 6.74f * std::tan(cam->fieldOfView * Mathf::Deg2Rad / 2);
    const float halfW = halfH * aspect;
    ExpectNear(cam->ScreenToWorldPoint({s.width / 2.f, s.height / 2.f, 6.74f}), {0, 0, 6.74f});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 6.74f}), {-halfW, -halfH, 6.74f});
    ExpectNear(cam->ScreenToWorldPoint({float(s.width), float(s.height), 6.74f}), {halfW, halfH, 6.74f});
    // The GL projection puts that point on the same pixel.
    const Vector3 p = cam->ScreenToWorldPoint({100, 200, 6.74f});
    const Vector4 clip = cam->viewProjection() * Vector4(p, 1);
    // Dividing by w gives -1 to 1 across the target; adding 1 and halving turns that into a
    // fraction of its width.
    EXPECT_NEAR((clip.x / clip.w + 1) / 2 * s.width, 100, 1e-2);
    EXPECT_NEAR((clip.y / clip.w + 1) / 2 * s.height, 200, 1e-2);
    ExpectNear(cam->WorldToScreenPoint(p), {100, 200, 6.74f}, 1e-2f);
  }
}

TEST(CameraTest, MovedAndTurnedCameraAndFailedConversion) {
  TestApp app;
  GameObject* go = GameObject::Create("Main Camera");
  Camera* cam = go->AddComponent<Camera>();
  cam->SetPixelSize(200, 100);
  go->transform().localPosition = {1, 2, 3};
  // Turned to look along +x: screen right is world -z.
  go->transform().SetLocalEulerAngles({0, 90, 0});
  // The centre pixel lies on the view axis, so depth 5 along +x from (1, 2, 3) gives (6, 2, 3).
  ExpectNear(cam->ScreenToWorldPoint({100, 50, 5}), {6, 2, 3});
  const Vector3 right = cam->ScreenToWorldPoint({200, 50, 5});
  EXPECT_NEAR(right.x, 6, 1e-4);
  EXPECT_LT(right.z, 3);
  // A NaN coordinate must yield an empty optional, not a point made of NaNs.
  EXPECT_FALSE(cam->TryScreenToWorldPoint({NAN, 0, 5}).has_value());
  cam->SetPixelSize(0, 0);
  Screen::SetNative(1, 1);
  Screen::SetResolution(0, 0, false);  // clamps to 1 x 1: still convertible
  EXPECT_TRUE(cam->TryScreenToWorldPoint({0, 0, 5}).has_value());
  cam->SetAspect(2.f);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
}

}  // namespace
