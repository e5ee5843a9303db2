/*
 * Puts fish bodies into the tank and takes them out, keeping fishList and fishCount in step, and
 * flips a tank-wide slow-down on a timer that renews itself. A new body is copied from its
 * variety's template, placed at random, coloured and sized for its kind, then tied to its record.
 * Restoring stored fish takes the same path, one record at a time.
 */
#include "tank/boids_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/timed_calls.h"
#include "platform/engine/transform.h"
#include "platform/physics/collider.h"
#include "state/data_manager.h"
#include "state/fish_data.h"
#include "tank/boid.h"
#include "tank/fish_builder.h"
#include "tank/fish_type.h"
#include "tank/tank_layers.h"

void BoidsManager::Awake() {
  tank_layers::Apply();
}

void BoidsManager::Start() {
  ToggleGlobalSpeed();
}

void BoidsManager::ToggleGlobalSpeed() {
  // Off is stored as exactly 0, which makes the equality test reliable; starting from 0, the call
  // in Start switches the slow-down on.
  globalSpeedDown = globalSpeedDown == 0 ? Random::Range(0.4f, 0.6f) : 0.f;
  // Each call books the next one, so a single call from Start keeps the cycle going. A second call
  // from elsewhere would start a second chain of flips.
  Invoke("ToggleGlobalSpeed", Random::Range(10.f, 20.f), [this] { ToggleGlobalSpeed(); });
}

const Template* BoidsManager::TemplateFor(int id) const {
  if (id < 0 || id >= DataManager::FISH_TYPE_NUM) return nullptr;
  if (id <= 5) return &ryukinTemplate;
  if (id <= 11) return &ranchuTemplate;
  if (id <= 14) return &demekinTemplate;
  // Kinds 15 to 20 and those from 27 up match no range and fall through to shubunkin.
  if (id >= 21 && id <= 26) return &orandaTemplate;
  return &shubunkinTemplate;
}

GameObject* BoidsManager::CreateFish(FishData& fd) {
  // A negative kind is as unknown as one past the catalogue: no body, the record left as it is.
  const Template* body = TemplateFor(fd.fish_type_id);
  if (!body) {
    Debug::LogWarning("BoidsManager: no fish kind " + std::to_string(fd.fish_type_id) + "; nothing made");
    return nullptr;
  }
  GameObject* parent = fishContainer ? fishContainer->gameObject() : gameObject();
  GameObject* fish = Scene::instance()->Instantiate(*body, parent);
  Vector3 p(0, 0, 1), s(1);
  if (Transform* bound = levelBound.Get()) {
    p = bound->position();
    s = bound->localScale;
  }
  // The box is centred on p: a width of 2 gives x from -1 to 1. Depth ignores the volume's scale
  // and stays within 0.4 of the centre.
  const float x = Random::Range(-s.x / 2, s.x / 2);
  const float y = Random::Range(-s.y / 2, s.y / 2);
  const float z = Random::Range(-0.4f, 0.4f);
  fish->transform().SetPosition(p + Vector3(x, y, z));
  fish->transform().SetRotation(QuaternionFromEuler({0, Random::Range(0.f, 360.f), 0}));
  fishList.emplace_back(fish);
  fishCount = static_cast<int32_t>(fishList.size());
  FishBuilder::Colouring(false, fd.fish_type_id);  // loads the kind's pictures
  if (auto* type = fish->GetComponent<FishType>()) type->SetFishType(fd.fish_type_id, fd.body_scale);
  fd.SetFishBody(fish);
  return fish;
}

void BoidsManager::DeleteFish(GameObject* fishObject) {
  // The null test matters: without it, a null argument would match an entry whose object is
  // already gone.
  auto it = std::find_if(fishList.begin(), fishList.end(),
                         [fishObject](const Ref<GameObject>& r) { return fishObject && r.Get() == fishObject; });
  if (it == fishList.end()) return;
  if (auto* boid = fishObject->GetComponent<Boid>()) boid->kill(killIndex);
  // Slots are handed out in turn, 199, 200, then 0 again.
  killIndex = killIndex + 1 > KILL_SLOTS - 1 ? 0 : killIndex + 1;
  fishList.erase(it);
  fishCount = static_cast<int32_t>(fishList.size());
}

void BoidsManager::RestoreAllFish() {
  int index = 0;
  for (const auto& fish : DataManager::player_fish_list) {
    if (fish->IsValid()) {
      CreateFish(*fish);
    } else {
      Debug::LogWarning("BoidsManager: stored fish " + std::to_string(index) + " (kind " +
                        std::to_string(fish->fish_type_id) + ", scale " + std::to_string(fish->body_scale) +
                        ") is skipped and kept");
    }
    // Skipped records count too, so a logged number is the position in the stored list.
    ++index;
  }
}
