// The small visual components of the tank: ripple, billboard, widened skin bounds, the tail wave and the
// diagnostic line of a fish.
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "tank/billboard.h"
#include "tank/fix_cloth_bounds.h"
#include "tank/ripple.h"
#include "tank/tail_wave.h"
#include "tank_fixture.h"

namespace {
class TankVisualsTest : public TankTest {};

TEST_F(TankVisualsTest, RippleGrowsAndFadesForHalfASecondThenGoes) {
  GameObject* ripple = GameObject::CreateUI("ripple");
  auto* image = ripple->AddComponent<Image>();
  ripple->transform().localScale = Vector3(0.3f);
  ripple->AddComponent<Ripple>();
  // Turns false once the object is destroyed. The raw pointers must not be used after that, so the
  // last check goes through this reference.
  Ref<GameObject> alive(ripple);
  app.RunSeconds(0.25);
  EXPECT_GT(ripple->transform().localScale.x, 0.3f);
  EXPECT_LT(image->GetAlpha(), 1.f);
  // Brings the total to 0.6 s, past the half second the ripple lives.
  app.RunSeconds(0.35);
  EXPECT_FALSE(alive);
}

TEST_F(TankVisualsTest, BillboardFacesTheCameraAndSkinBoundsAreWidened) {
  GameObject* sign = GameObject::Create("sign");
  sign->transform().SetPosition({0.3f, 0.2f, 1});
  sign->AddComponent<Billboard>();
  GameObject* cloth = GameObject::Create("cloth");
  auto* skin = cloth->AddComponent<SkinnedMeshRenderer>();
  skin->SetSharedMesh(Mesh::Cube(0.2f));
  auto* fix = cloth->AddComponent<FixClothBounds>();
  fix->boundsExtentFactor = 1;
  app.Step(2);
  EXPECT_TRUE(app.Logged("Billboard"));
  const Vector3 toCamera = glm::normalize(Camera::instance()->transform().position() - sign->transform().position());
  // A dot product above 0.9999 allows less than one degree between the sign's forward axis and the
  // line to the camera.
  EXPECT_GT(glm::dot(sign->transform().forward(), toCamera), 0.9999f);
  // Emptied to show that the pre-cull step sets the bounds anew from the mesh. The cube of 0.2 has
  // extents of 0.1, and factor 1 adds half of that, giving 0.15.
  skin->localBounds = Bounds{};
  Camera::instance()->FirePreCull();
  EXPECT_NEAR(skin->localBounds.extents.x, 0.1f * 1.5f, 1e-5f);  // + half of the factor
  EXPECT_EQ(skin->localBounds.center, skin->sharedMesh()->bounds.center);
}

TEST_F(TankVisualsTest, TailWavesWithTheSwimmingSpeedAndTheLogLineShowsTheTerms) {
  GameObject* fish = AddFish(16, 1.5f);
  auto* tail = fish->GetComponent<TailWave>();
  ASSERT_EQ(tail->bones.size(), 5u);
  for (auto& b : tail->bones) ASSERT_TRUE(b);
  Boid* b = BoidOf(fish);
  b->LogActions = true;
  app.Step();
  // The last of the five bones is compared over three frames, together with the phase, which must
  // move forward.
  const Quaternion before = tail->bones[4]->localRotation;
  const float phase = tail->phase();
  app.Step(3);
  EXPECT_NE(tail->bones[4]->localRotation, before);
  EXPECT_GT(tail->phase(), phase);
  EXPECT_GE(tail->wavingSpeed, 1.f);
  EXPECT_LE(tail->wavingSpeed, 7.5f);
  // The range follows the speed in a straight line: speed 1 gives 0.3 and speed 7.5 gives 0.6.
  EXPECT_NEAR(tail->wavingRange, (tail->wavingSpeed - 1) * 0.3f / 6.5f + 0.3f, 1e-5f);
  // One log entry must hold all three parts, line break included. Searching backwards from
  // position 0 matches "C: (" only at the very start of the entry.
  bool logged = false;
  for (const auto& line : app.logLines())
    logged |= line.rfind("C: (", 0) == 0 && line.find(", B: (") != std::string::npos &&
              line.find("\nnextPos: (") != std::string::npos;
  EXPECT_TRUE(logged);
}
}  // namespace
