/*
 * Checks which objects reach the draw lists, in what order and with which mesh. Most tests place
 * objects, step the app so that the registered null renderer receives a queue, and read that queue
 * back; the mesh-choice test builds queues directly from the camera. The camera stays at the
 * origin looking along +z, so an object's z is its distance in depth.
 */
#include "platform/render/render_queue.h"

#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_backend.h"
#include "platform/render/renderer.h"
#include "support/test_app.h"

namespace {

class RenderQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cam = GameObject::Create("Main Camera")->AddComponent<Camera>();
    // A fixed portrait size keeps the culling limits and the on-screen heights the same wherever
    // the tests run.
    cam->SetPixelSize(640, 1138);
    app.app().AddBackend(&renderer);
  }
  MeshRenderer* Cube(const std::string& name, Vector3 at, std::shared_ptr<Material> mat) {
    GameObject* go = GameObject::Create(name);
    go->transform().localPosition = at;
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Cube(1);
    r->sharedMaterial = std::move(mat);
    return r;
  }
  std::vector<std::string> Names(const std::vector<DrawItem>& items) {
    std::vector<std::string> out;
    // An item without a renderer stands for a particle system, so it gets a fixed name here.
    for (const DrawItem& i : items) out.push_back(i.renderer ? i.renderer->gameObject()->name() : "particles");
    return out;
  }

  TestApp app;
  NullRenderer renderer;
  Camera* cam = nullptr;
};

TEST_F(RenderQueueTest, CullsOutsideTheViewAndSortsTransparentBackToFront) {
  auto glass = std::make_shared<Material>(ShaderKind::Transparent);
  auto solid = std::make_shared<Material>();
  // Created in the order near, far, mid, so neither creation order nor its reverse gives the
  // expected far, mid, near.
  Cube("near", {0, 0, 4}, glass);
  Cube("far", {0, 0, 20}, glass);
  Cube("mid", {0.2f, 0, 10}, glass);
  Cube("behind", {0, 0, -5}, solid);
  Cube("aside", {50, 0, 10}, solid);
  Cube("solid", {0, 0, 8}, solid);
  MeshRenderer* hidden = Cube("hidden", {0, 0, 8}, solid);
  hidden->gameObject()->SetActive(false);
  app.Step();
  const RenderQueue& q = renderer.lastQueue();
  EXPECT_EQ(Names(q.transparent()), (std::vector<std::string>{"far", "mid", "near"}));
  EXPECT_EQ(Names(q.opaque()), (std::vector<std::string>{"solid"}));
  // Only "behind" and "aside" count as culled; the inactive object is left out before the view
  // test and does not add to the number.
  EXPECT_EQ(q.culled(), 2);
}

TEST_F(RenderQueueTest, PreCullListenersFixBoundsBeforeCullingAndGoWithTheirOwner) {
  // A skinned renderer whose bind-pose box is out of view, but whose bent bones reach into it: the
  // listener widens its bounds each pass, as a bounds fix-up component does.
  GameObject* go = GameObject::Create("fish");
  // With a 60 degree vertical view and an aspect of 0.562, the view reaches only about 3.2 to each
  // side at depth 10, so a thin tube at x = 6 is outside.
  go->transform().localPosition = {6, 0, 10};
  auto* skin = go->AddComponent<SkinnedMeshRenderer>();
  skin->SetSharedMesh(Mesh::SkinnedTube(0.1f, 1, 2));
  skin->sharedMaterial = std::make_shared<Material>();
  app.Step();
  EXPECT_EQ(renderer.lastQueue().opaque().size(), 0u);

  // The owner has no mesh, so it adds nothing to the opaque list and the count of 1 below is the
  // fish alone.
  auto* owner = GameObject::Create("fixer")->AddComponent<MeshRenderer>();
  int calls = 0;
  Camera::AddPreCullListener(owner, [&](Camera& c) {
    EXPECT_EQ(&c, cam);
    ++calls;
    // The box is local to the fish: -6 from its x of 6 brings it to the view axis. The change must
    // take effect in the same pass, because only one step follows before the queue is checked.
    skin->localBounds = {{-6, 0, 0}, {0.5f, 0.5f, 0.5f}};
  });
  app.Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(renderer.lastQueue().opaque().size(), 1u);

  GameObject::Destroy(owner->gameObject());
  // Two more steps would raise the count to 3 if the listener outlived its owner.
  app.Step(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(RenderQueueTest, ASkinnedMeshDrawsItsCoarserCopiesWhileItIsSmallOnTheTarget) {
  auto* r = GameObject::Create("Fish")->AddComponent<SkinnedMeshRenderer>();
  r->SetSharedMesh(Mesh::Cube(1));
  // All three meshes have the same shape but are separate objects, so the pointer in the draw item
  // tells which was chosen while the measured size stays the same.
  r->lodMesh = Mesh::Cube(1);
  r->farLodMesh = Mesh::Cube(1);
  r->sharedMaterial = std::make_shared<Material>();
  r->lodBelowPixels = 200;
  r->farLodBelowPixels = 100;
  // The camera looks along +z from the origin; with its 60 degree view the cube's sphere (radius 0.87) is
  // 0.87 x cot(30) x 1138 / d = 1707 / d pixels high at distance d: 200 pixels at 8.5, 100 at 17.
  const Mesh* full = r->sharedMesh().get();
  const Mesh* lod = r->lodMesh.get();
  const Mesh* far = r->farLodMesh.get();
  struct Case {
    float distance;
    const Mesh* mesh;
  } cases[] = {{3, full}, {8, full}, {9.5f, lod}, {16, lod}, {18, far}, {40, far}};
  for (const Case& c : cases) {
    r->transform().localPosition = {0, 0, c.distance};
    RenderQueue q;
    q.Build(*cam);
    ASSERT_EQ(q.opaque().size(), 1u);
    EXPECT_EQ(q.opaque()[0].mesh, c.mesh) << "at " << c.distance;
  }
}

TEST_F(RenderQueueTest, ParticlesSortWithTransparentObjects) {
  Cube("glass", {0, 0, 5}, std::make_shared<Material>(ShaderKind::Transparent));
  GameObject* go = GameObject::Create("bubbles");
  go->transform().localPosition = {0, 0, 9};
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->settings.rateOverTime = 0;
  // Without speed the three particles stay at the emitter, around depth 9, behind the glass at 5.
  // They form a single draw item, which must come first in back-to-front order.
  ps->settings.startSpeed = {0, 0};
  ps->Emit(3);
  app.Step();
  EXPECT_EQ(Names(renderer.lastQueue().transparent()), (std::vector<std::string>{"particles", "glass"}));
}

}  // namespace
