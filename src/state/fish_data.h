#pragma once
// FishData: one owned fish (kind, day of arrival, body scale) and the growth rules of all fish.
//
// Fish grow with the trusted calendar: every day in which they are not starving adds 1/GROWUP_CYCLE of the
// basic size, up to a ceiling that falls as the tank fills. A growth step (CheckGrowUp) goes from grow_date to
// currentDate, so the days away are applied at the next step. All growth arithmetic is single precision.
//
// Records read from a save file may hold a kind outside 0..FISH_TYPE_NUM-1 or a non-finite scale; they stay
// in the list as they are, and the growth rules and CheckSize leave them out (IsValid()).
#include <cstdint>

#include "core/date_time.h"
#include "core/static_reset.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

class FishData {
 public:
  // Days of growth per unit of body scale.
  static inline float GROWUP_CYCLE = 30;
  // Largest and smallest body length among the fish in millimetres, after CheckSize.
  static inline float max_mm = 40;
  static inline float min_mm = 40;

  int32_t fish_type_id = 0;
  DateTime born_date = DateTime::Now();
  float body_scale = 1;
  float target_body_scale = 0;
  // The fish's scene object while it swims (not stored).
  Ref<GameObject> fishBody;

  FishData() = default;
  FishData(int32_t fish_type_id, DateTime born_date, float body_scale);

  void SetFishBody(GameObject* body) { fishBody = body; }
  void DeleteFishBody();

  static float ScaleToMM(float scale) { return scale / 0.025f; }
  // The size ceiling (scale) for a tank of `fishCount` fish.
  static float MaxScale(int fishCount);

  // Computes target_body_scale; returns the growth to report in millimetres, 0 for none.
  float CulcGrowUp(bool forPopup);
  // body_scale = target_body_scale, and the swimming body takes the new size.
  void ExecuteGrowUp();
  // A known kind and a finite scale.
  bool IsValid() const;

  // One growth step for all fish; stores the list and grow_date when anything grew. Returns the growth in
  // millimetres for the main screen to announce: 0 when nothing grew or without `showPopup`.
  static float CheckGrowUp(bool showPopup);
  // Recomputes min_mm and max_mm (left as they are for an empty list).
  static void CheckSize();
  // The statics as at start (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::State, &Reset};
};
