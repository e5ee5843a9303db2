/*
 * Loads a generated fish model through the GLB loader and checks what later drawing relies on:
 * named bone paths, bones matched to bind poses, a rest pose that leaves vertices in place, and
 * coarser meshes that can replace the full one. The second test feeds the loader missing,
 * malformed and truncated input, where it must return null. The fish is a build product, so the
 * parts that need it are left out when it does not exist.
 */
#include "platform/render/model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/render/renderer.h"
#include "support/test_app.h"

namespace {

const std::string kFish = std::string(PONDREL_BINARY_DIR) + "/resources/models/ryukin.glb";

TEST(ModelTest, SkinnedFishLoadsWithItsBoneTreeAndRenderers) {
  if (!std::filesystem::exists(kFish)) GTEST_SKIP() << "generated models not built: " << kFish;
  TestApp app;
  std::string error;
  auto model = Model::LoadGlb(kFish, error);
  ASSERT_NE(model, nullptr) << error;
  GameObject* fish = model->Instantiate();
  ASSERT_NE(fish, nullptr);
  EXPECT_EQ(fish->name(), "ryukin");
  // The bone paths the game looks up.
  for (const char* path :
       {"Armature/Bone/Bone.001/Bone.002", "Armature/Bone/Bone.003/Bone.004/Bone.005/Bone.006/Bone.007",
        "Armature/Bone/Bone.013_L/Bone.013_L.001"}) {
    EXPECT_NE(fish->FindChild(path), nullptr) << path;
  }
  auto* body = fish->FindChild("Body")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(body->sharedMesh(), nullptr);
  EXPECT_TRUE(body->sharedMesh()->skinned());
  // Bones and bind poses are paired by index, so a length mismatch would leave a joint without its
  // partner.
  EXPECT_EQ(body->bones.size(), body->sharedMesh()->bindposes.size());
  for (const auto& b : body->bones) EXPECT_TRUE(b);
  ASSERT_NE(body->sharedMaterial, nullptr);
  EXPECT_EQ(body->sharedMaterial->name, "body");
  // At rest the skinning leaves the body where the file put it.
  Matrix4x4 m[SkinnedMeshRenderer::kMaxBones];
  const int n = body->ComputeSkinMatrices(m);
  ASSERT_GT(n, 5);
  for (int i = 0; i < n; ++i) {
    // At rest each bone's current transform cancels its bind pose, so every matrix must act as the
    // identity. The probe point is off the origin and has three different coordinates, so a stray
    // rotation or scale shows up as well as a shift.
    const Vector3 p = Vector3(m[i] * Vector4(0.01f, 0.02f, 0.03f, 1));
    EXPECT_NEAR(glm::distance(p, Vector3(0.01f, 0.02f, 0.03f)), 0, 1e-4) << "bone " << i;
  }
  // Snout near z = +0.045 at body scale 1.
  EXPECT_NEAR(body->sharedMesh()->bounds.max().z, 0.045f, 0.01f);
  // The coarser copies drawn while the fish is small: the same surface and skin, ever fewer triangles.
  for (const char* part : {"Body", "Fins"}) {
    auto* r = fish->FindChild(part)->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r->lodMesh, nullptr) << part;
    ASSERT_NE(r->farLodMesh, nullptr) << part;
    EXPECT_LT(r->lodMesh->triangles.size() * 2, r->sharedMesh()->triangles.size()) << part;
    // Together with the check above this puts the far copy below a third of the full mesh: from
    // 3000 entries, the first copy has fewer than 1500 and the far one fewer than 1000.
    EXPECT_LT(r->farLodMesh->triangles.size() * 3, r->lodMesh->triangles.size() * 2) << part;
    for (const Mesh* lod : {r->lodMesh.get(), r->farLodMesh.get()}) {
      EXPECT_EQ(lod->bindposes.size(), r->sharedMesh()->bindposes.size()) << part;
      // A coarser copy with a shifted centre would make the fish jump when the meshes are
      // switched.
      EXPECT_NEAR(glm::distance(lod->bounds.center, r->sharedMesh()->bounds.center), 0, 0.005f) << part;
    }
  }
}

TEST(ModelTest, BrokenFilesAreErrorsNotCrashes) {
  std::string error;
  EXPECT_EQ(Model::LoadGlb("/nonexistent/x.glb", error), nullptr);
  EXPECT_FALSE(error.empty());
  // An empty buffer, a GLB header cut off after its magic and version, and 100 bytes without the
  // magic.
  for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{'g', 'l', 'T', 'F', 2, 0, 0, 0},
                                     std::vector<uint8_t>(100, 0x41)}) {
    // Cleared each time so that a message left by the previous input cannot satisfy the check.
    error.clear();
    EXPECT_EQ(Model::LoadGlbFromMemory(bytes, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  // A plain return, not a skip, since the checks above have already run and should count as
  // passed.
  if (!std::filesystem::exists(kFish)) return;
  // A truncated copy of a real file.
  std::vector<uint8_t> real(std::filesystem::file_size(kFish));
  FILE* f = std::fopen(kFish.c_str(), "rb");
  ASSERT_EQ(std::fread(real.data(), 1, real.size(), f), real.size());
  std::fclose(f);
  // The header stays intact but now declares more bytes than the buffer holds, so the failure
  // comes from the length and not from the magic.
  real.resize(real.size() / 2);
  error.clear();
  EXPECT_EQ(Model::LoadGlbFromMemory(real, error), nullptr);
}

}  // namespace
