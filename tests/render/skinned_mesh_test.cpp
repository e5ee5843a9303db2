/*
 * Hangs a two-bone chain under a renderer that stands away from the origin and compares the
 * matrices of three poses: at rest, one bone turned, that bone destroyed. The same array is
 * refilled for each pose, so a result counts only after a new ComputeSkinMatrices call.
 */
#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/render/renderer.h"
#include "support/test_app.h"

namespace {

TEST(SkinnedMeshTest, BentBoneMovesItsVerticesAndDestroyedBoneFallsBackToBind) {
  TestApp app;
  GameObject* body = GameObject::Create("body");
  body->transform().localPosition = {5, 0, 0};  // skinning is relative to the renderer's object
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  skin->SetSharedMesh(Mesh::SkinnedTube(0.1f, 2, 2));
  GameObject* b0 = GameObject::Create("b0", body);
  GameObject* b1 = GameObject::Create("b1", b0);
  b1->transform().localPosition = {0, 1, 0};
  skin->bones = {Ref<Transform>(&b0->transform()), Ref<Transform>(&b1->transform())};
  EXPECT_EQ(skin->localBounds, skin->sharedMesh()->bounds);

  Matrix4x4 m[SkinnedMeshRenderer::kMaxBones];
  ASSERT_EQ(skin->ComputeSkinMatrices(m), 2);
  // At rest the skin is the identity.
  for (int i = 0; i < 2; ++i) {
    const Vector3 p = Vector3(m[i] * Vector4(0, 1.5f, 0, 1));
    EXPECT_NEAR(glm::distance(p, Vector3(0, 1.5f, 0)), 0, 1e-5);
  }
  // Bone 1 turned 90 degrees about z: a point 0.5 above it swings to the side.
  b1->transform().SetLocalEulerAngles({0, 0, 90});
  skin->ComputeSkinMatrices(m);
  // At rest bone 1 sits at y = 1, so the point is (0, 0.5, 0) from the bone; the turn makes that
  // (-0.5, 0, 0), and adding the bone's place gives (-0.5, 1, 0).
  const Vector3 p = Vector3(m[1] * Vector4(0, 1.5f, 0, 1));
  EXPECT_NEAR(p.x, -0.5f, 1e-5);
  EXPECT_NEAR(p.y, 1.f, 1e-5);

  GameObject::Destroy(b1);
  app.Step();
  skin->ComputeSkinMatrices(m);
  EXPECT_EQ(m[1], Matrix4x4(1));
}

}  // namespace
