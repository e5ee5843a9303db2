#pragma once
// BoidsManager: the tank's one flock manager. It holds the flock settings every fish reads each step, the
// tank-wide slow-down that switches on and off every 10 to 20 s, and the list of swimming fish; CreateFish
// and DeleteFish are the only way fish bodies enter and leave the tank.
#include <cstdint>
#include <vector>

#include "core/static_reset.h"
#include "platform/engine/singleton_component.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/transform.h"

class FishData;

class BoidsManager : public SingletonComponent<BoidsManager> {
 public:
  // Flock settings.
  int32_t MaxFlockSize = 5;
  float Speed = 0.7f;
  float Cohesion = 1;
  float Alignment = 1;
  float Separation = 3;
  float Target = 2;
  // 0, or the slow-down in [0.4, 0.6] while it is on.
  static inline float globalSpeedDown = 0;

  // The fish now swimming, in order of arrival; fishCount is its length.
  static inline std::vector<Ref<GameObject>> fishList;
  static inline int32_t fishCount = 0;

  // One body model per variety; fishContainer parents every body; levelBound is the tank's main boundary
  // volume (defaultBound), whose position and scale give the box new fish appear in.
  Template ryukinTemplate, ranchuTemplate, demekinTemplate, shubunkinTemplate, orandaTemplate;
  Ref<Transform> fishContainer;
  Ref<Transform> levelBound;
  Ref<Transform>& defaultBound = levelBound;
  // Next parking slot for a fish being removed, 0 to 200.
  int32_t killIndex = 0;
  static constexpr int32_t KILL_SLOTS = 201;

  // The body of `fd` in the tank, or nullptr for a kind outside the catalogue (the record keeps no body).
  GameObject* CreateFish(FishData& fd);
  // Takes a body out of the tank; one not in fishList is left alone.
  void DeleteFish(GameObject* fishObject);
  // Every stored fish into the tank, in list order; a record with an unknown kind or a broken scale is
  // logged and skipped (and kept in the file).
  void RestoreAllFish();
  void ToggleGlobalSpeed();
  // The body template of a fish kind (0-30), or nullptr.
  const Template* TemplateFor(int fishTypeId) const;

  static void Reset() {
    globalSpeedDown = 0;
    fishList.clear();
    fishCount = 0;
  }
  static inline const StaticReset staticReset_{Layer::Tank, &Reset};

 protected:
  void Awake() override;
  void Start() override;
};
