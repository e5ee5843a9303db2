// --demo tank [KIND ...]: the living tank: the fish of the given kinds (0-30; six different bodies by
// default) swim as a flock in the tank dressed from the save file; a tap drops a pellet that they chase and
// eat, which feeds the stored tank as in the game. The fish records are the demo's own and are not stored.
// --demo tank closeup [KIND]: one fish seen from close by, fed a pellet in front of its mouth every 3 s.
#include <charconv>
#include <cmath>
#include <memory>

#include "app/demo_registry.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "services/analytics_manager.h"
#include "state/catalogue.h"
#include "state/data_manager.h"
#include "state/fish_data.h"
#include "tank/boids_manager.h"
#include "tank/main_scene_controller.h"
#include "tank/tank_builder.h"
#include "tank/tank_layout.h"

namespace {

// A ryukin, a calico ranchu, a black moor, a shubunkin, a red cap oranda and a comet.
const int kDefaultKinds[] = {0, 9, 12, 16, 25, 27};

std::vector<int> Kinds(const std::vector<std::string>& args) {
  std::vector<int> kinds;
  for (const auto& a : args) {
    int v = -1;
    const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
    if (ec != std::errc() || end != a.data() + a.size() || v < 0 || v >= catalogue::FISH_TYPE_NUM) {
      Debug::LogWarning("tank demo: \"" + a + "\" is no fish kind (0-30); left out");
      continue;
    }
    kinds.push_back(v);
  }
  if (kinds.empty()) kinds.assign(std::begin(kDefaultKinds), std::end(kDefaultKinds));
  return kinds;
}

// Lays the tank out for the window as the main screen does, puts the fish in and feeds them on a tap.
class TankDemo : public Component {
 public:
  std::vector<int> kinds;
  bool closeup = false;
  Ref<Main> main;
  Ref<Camera> camera;
  Ref<GameObject> floor;

 protected:
  void Start() override {
    Layout();
    Dress();
    BoidsManager* boids = BoidsManager::instance();
    for (size_t i = 0; i < kinds.size(); ++i) {
      // Grown fish, a little different in size, so the kinds are easy to tell apart.
      auto fd = std::make_shared<FishData>(kinds[i], DateTime::Now(), 2.0f + 0.15f * static_cast<float>(i % 3));
      if (boids) boids->CreateFish(*fd);
      fish_.push_back(fd);
    }
  }

  // The close-up: the camera a metre beside the first fish's head, a pellet before it now and then.
  void LateUpdate() override {
    if (!closeup || BoidsManager::fishList.empty()) return;
    GameObject* fish = BoidsManager::fishList[0].Get();
    Camera* cam = camera.Get();
    if (!fish || !cam) return;
    const Vector3 at = fish->transform().position();
    const Vector3 side = glm::normalize(glm::cross(Vector3(0, 1, 0), fish->transform().forward()));
    cam->fieldOfView = 30;
    cam->nearClipPlane = 0.05f;
    const Vector3 head = at + fish->transform().forward() * 0.06f;
    cam->transform().SetPosition(head - side * 1.0f + Vector3(0, 0.1f, 0));
    cam->transform().LookAt(head);
    if (Time::time() >= nextFeed_) {
      nextFeed_ += 3;
      GameObject* pellet = Scene::instance()->Instantiate(TankBuilder::FoodTemplate(), nullptr);
      pellet->transform().SetPosition(at + fish->transform().forward() * 0.2f + Vector3(0, 0.03f, 0));
      Debug::Log("tank demo: pellet dropped before the fish at " + std::to_string(Time::time()));
      pellet_ = pellet;
      pelletSeen_ = true;
    } else if (pelletSeen_ && !pellet_) {
      Debug::Log("tank demo: pellet gone at " + std::to_string(Time::time()));
      pelletSeen_ = false;
    }
  }

  void Update() override {
    if (Screen::width() != width_) Layout();
    // Every 10 s of play, where the fish are: automation checks that they stay in the water.
    if (Time::time() >= nextReport_) {
      nextReport_ += 10;
      std::string line = "tank demo: fish at";
      char buf[64];
      for (auto& fish : BoidsManager::fishList) {
        if (!fish) continue;
        const Vector3 p = fish->transform().position();
        std::snprintf(buf, sizeof buf, " (%.3f, %.3f, %.3f)", p.x, p.y, p.z);
        line += buf;
      }
      Debug::Log(line);
    }
    if (Input::GetPointerDown()) downTime_ = Time::realtimeSinceStartup();
    if (Input::GetPointerUp() && Time::realtimeSinceStartup() - downTime_ < 1.0) Drop(Input::pointerPosition());
  }

 private:
  void Layout() {
    width_ = Screen::width();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    TankLayout::isPortrait = h >= w;
    if (Camera* cam = camera.Get(); cam && !closeup) {
      const float a = cam->aspect();
      cam->fieldOfView = a < 1 ? 11.25f / a : 11.25f;
    }
    if (TankLayout::isPortrait) {
      TankLayout::foodDisappearY = w > 0 ? -1.3f * (h / w) / 1.7777f : -1.3f;
      TankLayout::floorY = TankLayout::foodDisappearY + 0.55f;
    } else {
      TankLayout::foodDisappearY = -0.73125f;
      TankLayout::floorY = -0.43125f;
    }
    // Without a substrate the bare floor lies lower, as the main screen places it.
    const float offset = DataManager::substrate != 0 ? 0.f : (TankLayout::isPortrait ? -0.64f : -0.32f);
    if (GameObject* f = floor.Get()) f->transform().SetPosition({0, TankLayout::floorY + offset, 1.75f});
    if (GameObject* level = GameObject::Find("Tank/LevelBound")) {
      const float r = h > 0 ? w / h : 1.f;
      level->transform().localScale = TankLayout::isPortrait ? Vector3(1, r <= 0.5625f ? 1.75f : 1.2f, 1)
                                                             : Vector3(r >= 1.7777778f ? 1.75f : 1.4f, 0.6f, 1);
    }
  }

  // The stored background, substrate, ornament and plant, as the game dresses the tank at start, and bubbles.
  void Dress() {
    Main* m = main.Get();
    if (!m) return;
    m->UpdateBG();
    m->UpdateSubstrate();
    m->UpdateDeco();
    m->UpdatePlant();
    Layout();
    GameObject* layer = m->substrateObject.Get();
    if (!layer) return;
    GameObject* bubbles = GameObject::Create("Bubbles", layer->parent());
    bubbles->transform().localPosition = {0.45f, 0, -0.35f};
    auto* ps = bubbles->AddComponent<ParticleSystem>();
    ps->settings.rateOverTime = 10;
    ps->settings.startLifetime = {3.f, 4.f};
    ps->settings.startSpeed = {0.35f, 0.55f};
    ps->settings.startSize = {0.015f, 0.035f};
    ps->settings.shapeBox = {0.05f, 0.02f, 0.05f};
    ps->settings.swayAmplitude = 0.03f;
    ps->settings.startColor = Color(0.85f, 0.95f, 1.f, 0.8f);
    ps->settings.endAlpha = 0.3f;
    ps->Play();
  }

  // A pellet 6.74 in front of the camera under the pointer (render pixels).
  void Drop(Vector2 at) {
    Camera* cam = camera.Get();
    if (!cam) return;
    const auto world = cam->TryScreenToWorldPoint({at.x, at.y, TankBuilder::kCameraDistance});
    if (!world) return;
    GameObject* pellet = Scene::instance()->Instantiate(TankBuilder::FoodTemplate(), nullptr);
    pellet->transform().SetPosition(*world);
    char buf[96];
    std::snprintf(buf, sizeof buf, "tank demo: pellet dropped at (%.2f, %.2f, %.2f)", world->x, world->y, world->z);
    Debug::Log(buf);
  }

  std::vector<std::shared_ptr<FishData>> fish_;
  double downTime_ = -10;
  double nextReport_ = 10;
  double nextFeed_ = 2;
  Ref<GameObject> pellet_;
  bool pelletSeen_ = false;
  int width_ = 0;
};

void Build(const std::vector<std::string>& args) {
  Random::InitDefaultState(11);  // the same swim every run, for screenshots
  Main* main = TankBuilder::Build();
  GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
  GameObject* demo = GameObject::Create("TankDemo");
  auto* d = demo->AddComponent<TankDemo>();
  const bool closeup = !args.empty() && args[0] == "closeup";
  d->closeup = closeup;
  d->kinds = Kinds(closeup ? std::vector<std::string>(args.begin() + 1, args.end()) : args);
  if (closeup) d->kinds.resize(1);
  d->main = main;
  d->camera = GameObject::Find("Main Camera")->GetComponent<Camera>();
  d->floor = main->substrateObject->parent();
}

const bool registered = DemoRegistry::Register("tank", Build);

}  // namespace
