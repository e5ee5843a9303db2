#include "state/fish_data.h"

#include <algorithm>
#include <cmath>

#include "state/trusted_time.h"
#include "platform/engine/log.h"
#include "state/data_manager.h"
#include "state/state_hooks.h"

FishData::FishData(int32_t fish_type_id, DateTime born_date, float body_scale)
    : fish_type_id(fish_type_id), born_date(born_date), body_scale(body_scale) {}

void FishData::DeleteFishBody() {
  GameObject* body = fishBody.Get();
  if (!body) return;
  if (StateHooks::deleteFishBody) {
    StateHooks::deleteFishBody(body);
  } else {
    GameObject::Destroy(body);
  }
  fishBody.Reset();
}

float FishData::MaxScale(int fishCount) {
  float cap = 1.5f;
  if (fishCount <= 1) {
    cap = 5.0f;
  } else if (fishCount == 2) {
    cap = 3.5f;
  } else if (fishCount == 3) {
    cap = 3.0f;
  } else if (fishCount == 4) {
    cap = 2.5f;
  } else if (fishCount <= 6) {
    cap = 2.0f;
  }
  return std::clamp(cap, 1.5f, 5.0f);
}

bool FishData::IsValid() const {
  return fish_type_id >= 0 && fish_type_id < DataManager::FISH_TYPE_NUM && std::isfinite(body_scale);
}

float FishData::CulcGrowUp(bool forPopup) {
  if (!IsValid()) {
    // Left as it is: the following ExecuteGrowUp keeps the stored scale.
    target_body_scale = body_scale;
    return 0;
  }
  const float cap = MaxScale(static_cast<int>(DataManager::player_fish_list.size()));
  const DateTime now = TrustedTime::currentDate();
  // A stored feed date within two days of the calendar's end (an edited save) counts as fed for ever.
  const DateTime fed = DataManager::feed_date.Get();
  const DateTime fedUntil =
      fed.Ticks() > DateTime::MaxTicks - 2 * TimeSpan::TicksPerDay ? DateTime(DateTime::MaxTicks) : fed.AddDays(2);
  const DateTime from = std::max(born_date, DataManager::grow_date.Get());
  // Starving fish do not grow: without automatic feeding, growth counts only up to 48 h after feeding.
  const DateTime to = fedUntil < now && DataManager::AutoFeed.Get() != 2 ? fedUntil : now;
  const float days = static_cast<float>((to - from).TotalDays());

  float target = std::clamp(body_scale + days / GROWUP_CYCLE, 1.0f, cap);
  // Never shrink; a fish already above the ceiling keeps its size.
  target = std::max(target, body_scale);
  target_body_scale = target;

  const float delta = target - body_scale;
  if (delta >= 0.0025f || (delta > 0.000001f && target == cap) || !forPopup) return std::max(0.1f, delta / 0.025f);
  return 0;
}

void FishData::ExecuteGrowUp() {
  body_scale = target_body_scale;
  if (GameObject* body = fishBody.Get()) {
    if (StateHooks::resizeFishBody) StateHooks::resizeFishBody(body, body_scale);
  }
}

float FishData::CheckGrowUp(bool showPopup) {
  Debug::Log(std::string("CheckGrowUp showPopup=") + (showPopup ? "True" : "False") +
             " /currentDate=" + TrustedTime::currentDate().ToString());
  float x = 0;
  for (const auto& fish : DataManager::player_fish_list) x = std::max(x, fish->CulcGrowUp(showPopup));
  if (x <= 0) return 0;
  for (const auto& fish : DataManager::player_fish_list) fish->ExecuteGrowUp();
  CheckSize();
  SaveBatch batch;  // the grown sizes and the date they grew to are one change
  DataManager::SavePlayerFishList();
  DataManager::grow_date = TrustedTime::currentDate();
  return showPopup ? x : 0;
}

void FishData::CheckSize() {
  if (DataManager::player_fish_list.empty()) return;
  max_mm = 40;
  min_mm = 200;
  for (const auto& fish : DataManager::player_fish_list) {
    if (!fish->IsValid()) continue;
    const float mm = ScaleToMM(fish->body_scale);
    max_mm = std::max(max_mm, mm);
    min_mm = std::min(min_mm, mm);
  }
}

void FishData::Reset() {
  GROWUP_CYCLE = 30;
  max_mm = 40;
  min_mm = 40;
}
