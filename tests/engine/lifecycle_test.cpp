/*
 * Pins down when components receive their lifecycle calls, and how objects are found, ordered and
 * placed. The lifecycle tests mostly attach a Recorder, advance the scene with app.Step() and
 * compare the shared journal, clearing it between phases so that a comparison covers one
 * transition. An object made outside a build wakes at once, Build and Instantiate hold waking back
 * until their callback has filled the tree, and Destroy waits for the end of a frame. The last two
 * tests need no journal: they check sibling order, reparenting and transforms composed through a
 * parent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "recorder.h"
#include "support/test_app.h"

using ::testing::ElementsAre;

TEST(Lifecycle, OrderOfCallsOverAnObjectsLife) {
  Journal j;  // outlives the app: the scene's teardown still reports to it
  TestApp app;
  GameObject* go = GameObject::Create("fish");
  go->AddComponent<Recorder>(j, "a");
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable"}));  // at creation, outside a build
  j.clear();
  app.Step();
  // FixedUpdate shows up once however many fixed steps the frame holds, because Recorder's
  // fixedOnce drops repeats with the same frame count. That keeps the expected journal independent
  // of the ratio between fixed and frame time.
  EXPECT_EQ(j, (Journal{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  j.clear();
  // The step between the two switches would add Update entries if inactive objects still ran.
  // Nothing steps after the reactivation, so the journal holds just the two switch callbacks.
  go->SetActive(false);
  app.Step();
  go->SetActive(true);
  EXPECT_EQ(j, (Journal{"a.OnDisable", "a.OnEnable"}));  // inactive: no frame calls; Awake/Start not repeated
  j.clear();
  app.app().SetPaused(true);
  app.Step();
  app.app().SetPaused(false);
  EXPECT_EQ(j, (Journal{"a.Pause", "a.Resume"}));  // no frame runs while paused
  j.clear();
  GameObject::Destroy(go);
  EXPECT_TRUE(j.empty());  // deferred to the end of the frame
  app.Step();
  // The object takes part in one more full frame after Destroy, and is disabled before it is
  // destroyed.
  EXPECT_EQ(j, (Journal{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST(Lifecycle, TemplateWakesOnlyOnceTheWholeTreeExists) {
  Journal j;  // outlives the app: the scene's teardown still reports to it
  TestApp app;
  // Finder looks for its child from Awake and also requires the Recorder on it, so it reports
  // "missing child" if it wakes before the template callback has finished.
  struct Finder : Component {
    Journal& j;
    explicit Finder(Journal& jj) : j(jj) {}
    void Awake() override {
      GameObject* child = gameObject()->FindChild("mask/Image");
      j.push_back(child && child->GetComponent<Recorder>() ? "found child" : "missing child");
    }
  };
  Template t{"Button12", [&](GameObject& root) {
               // Finder is added before the children exist on purpose. With the immediate waking
               // seen outside a build, its Awake would run here and find nothing.
               root.AddComponent<Finder>(j);
               GameObject* mask = GameObject::Create("mask", &root);
               GameObject::Create("Image", mask)->AddComponent<Recorder>(j, "img");
             }};
  GameObject* b = app.scene().Instantiate(t);
  // The root's component wakes before the one in its grandchild, and the grandchild's Awake and
  // OnEnable run back to back.
  EXPECT_THAT(j, ElementsAre("found child", "img.Awake", "img.OnEnable"));
  EXPECT_EQ(b->FindChild("mask/Image")->Path(), "Button12/mask/Image");
  EXPECT_EQ(GameObject::Find("Button12/mask/Image"), b->FindChild("mask/Image"));
}

TEST(Lifecycle, InactiveObjectsWakeWhenFirstActivated) {
  Journal j;  // outlives the app: the scene's teardown still reports to it
  TestApp app;
  GameObject* parent = nullptr;
  // Inside Build the Recorder does not wake on being added, which leaves time to deactivate the
  // parent first. Outside a build, "c.Awake" would already be in the journal before
  // SetActive(false).
  app.scene().Build([&] {
    parent = GameObject::Create("popup");
    GameObject::Create("child", parent)->AddComponent<Recorder>(j, "c");
    parent->SetActive(false);
  });
  app.Step();
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(GameObject::Find("popup/child"), nullptr);  // Find sees active objects only
  EXPECT_NE(parent->FindChild("child"), nullptr);       // FindChild sees inactive ones too
  parent->SetActive(true);
  app.Step();
  // Deactivating the parent held back the child's Awake as well. The first activation delivers the
  // whole opening sequence, with Start coming in the frame that follows.
  EXPECT_EQ(j, (Journal{"c.Awake", "c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update", "c.LateUpdate"}));
}

TEST(Lifecycle, ObjectsAddedDuringAFrameStartInTheNext) {
  Journal j;  // outlives the app: the scene's teardown still reports to it
  TestApp app;
  struct Spawner : Component {
    Journal& j;
    bool done = false;
    explicit Spawner(Journal& jj) : j(jj) {}
    // The done flag limits the spawner to one pellet; without it the second step would add another
    // pellet's Awake and OnEnable to the journal.
    void Update() override {
      if (done) return;
      done = true;
      GameObject::Create("pellet")->AddComponent<Recorder>(j, "p");
    }
  };
  GameObject::Create("spawner")->AddComponent<Spawner>(j);
  app.Step();
  // The pellet wakes within the spawner's Update, yet gets neither Start nor LateUpdate in that
  // frame, although LateUpdate comes after Update.
  EXPECT_EQ(j, (Journal{"p.Awake", "p.OnEnable"}));  // no frame calls before Start
  j.clear();
  app.Step();
  EXPECT_EQ(j, (Journal{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate"}));
}

TEST(Lifecycle, AnExceptionIsLoggedAndTheFrameGoesOn) {
  Journal j;  // outlives the app: the scene's teardown still reports to it
  TestApp app;
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("PondrelData.svk cannot be written"); }
  };
  std::vector<std::pair<std::string, LogType>> seen;
  Debug::AddListener([&](const std::string& c, const std::string&, LogType t) { seen.emplace_back(c, t); });
  // The throwing object is created before the recording one, so a frame abandoned at the exception
  // would leave "g.Update" out of the journal.
  GameObject::Create("bad")->AddComponent<Thrower>();
  GameObject::Create("good")->AddComponent<Recorder>(j, "g");
  app.Step();
  ASSERT_FALSE(seen.empty());
  // The logged text is the exception's type name, a colon and its what() string.
  EXPECT_EQ(seen[0].first, "std::runtime_error: PondrelData.svk cannot be written");
  EXPECT_EQ(seen[0].second, LogType::Exception);
  EXPECT_NE(std::find(j.begin(), j.end(), "g.Update"), j.end());
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
  Journal j;  // outlives the app: the scene's teardown still reports to it
  TestApp app;
  GameObject* go = GameObject::Create("o");
  auto* r = go->AddComponent<Recorder>(j, "r");
  // Ref turns false once its component is gone, whereas the raw pointer r would dangle after the
  // step and must not be used there.
  Ref<Recorder> ref = r;
  GameObject::Destroy(r);
  EXPECT_TRUE(ref);  // still there until the frame ends
  app.Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(j.back(), "r.OnDestroy");
}

TEST(Scene, SiblingOrderAndReparenting) {
  TestApp app;
  GameObject* root = GameObject::CreateUI("Canvas");
  GameObject* a = GameObject::CreateUI("a", root);
  GameObject* b = GameObject::CreateUI("b", root);
  GameObject* c = GameObject::CreateUI("c", root);
  // The order a, b, c becomes b, c, a, so b moves to index 0 and a to index 2.
  a->SetAsLastSibling();
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(a->GetSiblingIndex(), 2);
  c->SetParent(b);
  EXPECT_EQ(GameObject::Find("Canvas/b/c"), c);
  EXPECT_NE(c->rectTransform(), nullptr);
  EXPECT_EQ(GameObject::Create("x")->rectTransform(), nullptr);
}

TEST(Transform, WorldValuesComposeThroughParents) {
  TestApp app;
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c", p);
  p->transform().localPosition = {1, 2, 3};
  p->transform().SetLocalEulerAngles({0, 90, 0});
  p->transform().localScale = {2, 2, 2};
  c->transform().localPosition = {0, 0, 1};
  // Scale applies first, then rotation, then translation: (0,0,1) doubles to (0,0,2), the 90
  // degree turn about y takes it to (2,0,0), and adding (1,2,3) gives (3,2,3).
  const Vector3 w = c->transform().position();
  EXPECT_NEAR(w.x, 3, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_NEAR(w.z, 3, 1e-5);
  // SetPosition takes a world position, so the parent's transform has to be undone to store a
  // local one: here (1.5,-1,-0.5), which the parent maps back to the origin.
  c->transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(glm::length(c->transform().position()), 0, 1e-5);
  const Vector3 e = p->transform().localEulerAngles();
  EXPECT_NEAR(e.y, 90, 1e-3);
}
