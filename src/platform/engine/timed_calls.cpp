/*
 * Keeps delayed and repeating calls in one vector and runs those that have come due. Cancelling
 * only marks an entry, so a callback may cancel calls while RunDue is working through its list;
 * the marked entries are erased at the end of that pass. Entries are matched to their component by
 * raw address.
 */
#include "platform/engine/timed_calls.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"

void TimedCalls::Add(Component* owner, std::string name, double due, double repeat, std::function<void()> fn) {
  calls_.push_back({Ref<Component>(owner), owner, std::move(name), due, repeat, std::move(fn)});
}

void TimedCalls::Cancel(const Component* owner) {
  for (auto& c : calls_) {
    if (c.ownerKey == owner) c.cancelled = true;
  }
}

void TimedCalls::Cancel(const Component* owner, const std::string& name) {
  for (auto& c : calls_) {
    if (c.ownerKey == owner && c.name == name) c.cancelled = true;
  }
}

bool TimedCalls::Has(const Component* owner) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](auto& c) { return !c.cancelled && c.ownerKey == owner; });
}

bool TimedCalls::Has(const Component* owner, const std::string& name) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](auto& c) { return !c.cancelled && c.ownerKey == owner && c.name == name; });
}

void TimedCalls::RunDue(double now) {
  if (calls_.empty()) return;
  // Due calls in due order; calls added while running wait for the next frame.
  std::vector<size_t> due;
  // Collects indices instead of references, because an Add from a callback can move the vector.
  for (size_t i = 0; i < calls_.size(); ++i) {
    if (!calls_[i].cancelled && calls_[i].due <= now + 1e-9) due.push_back(i);
  }
  // A stable sort keeps calls with equal due times in the order they were added.
  std::stable_sort(due.begin(), due.end(), [this](size_t a, size_t b) { return calls_[a].due < calls_[b].due; });
  for (size_t i : due) {
    if (calls_[i].cancelled) continue;  // cancelled by an earlier call in this frame
    if (!calls_[i].owner) {
      calls_[i].cancelled = true;
      continue;
    }
    std::function<void()> fn = calls_[i].fn;  // the call may add entries and move the vector
    // Rescheduled or marked before the call, so a Cancel from inside the callback is not
    // overwritten.
    if (calls_[i].repeat >= 0) {
      // Counts from the due time, not from now: due 2.0 with repeat 0.5 gives 2.5 even when run at
      // 2.3. The minimum moves a zero repeat forward too.
      calls_[i].due += std::max(calls_[i].repeat, 1e-4);
    } else {
      calls_[i].cancelled = true;
    }
    CallGuarded(fn);
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled || !c.owner; });
}
