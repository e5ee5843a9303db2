/*
 * Plays the part of a video ad network with one rewarded placement. Initialize takes a well-formed
 * id and starts a load; after its delay the placement becomes ready and the listeners are told.
 * Show uses up that readiness, plays the video or acts out the configured fault, and has the
 * placement load again. Listener calls are posted to one worker, and the flags and the listener
 * list share one mutex.
 */
#include "platform/ads/alternate_ads.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

#include "core/static_reset.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/threads/sdk_worker.h"
#include "platform/ads/video_sequence.h"

namespace alternate_ads {
namespace {
struct State {
  std::mutex mutex;
  bool initialized = false;
  bool ready = false;  // the one rewarded placement
  // Weak, so registering does not keep a listener alive.
  std::vector<std::weak_ptr<Listener>> listeners;
};
State& S() {
  static State s;
  return s;
}
SdkWorker& Worker() {
  static SdkWorker worker;
  return worker;
}

bool IsGameId(const std::string& id) {
  return id.size() == 7 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// On the SDK's thread.
void Notify(const std::function<void(Listener&)>& call) {
  // Collects the listeners under the lock but calls them after releasing it: a callback may call
  // IsReady or Show, which lock the same non-recursive mutex. The shared pointers keep each
  // listener alive until its call is over.
  std::vector<std::shared_ptr<Listener>> live;
  {
    std::lock_guard lock(S().mutex);
    for (auto& weak : S().listeners)
      if (auto l = weak.lock()) live.push_back(std::move(l));
  }
  for (auto& l : live) call(*l);
}

void LoadPlacement() {
  Worker().Post(
      [] {
        {
          std::lock_guard lock(S().mutex);
          // A Reset may have come between the request and this task; the placement must not become
          // ready then.
          if (!S().initialized) return;
          S().ready = true;
        }
        Notify([](Listener& l) { l.OnAdsReady(Advertisement::REWARDED_PLACEMENT); });
      },
      AdNetworkSettings::Seconds("load_seconds", 0.4));
}
}  // namespace

bool Advertisement::isInitialized() {
  std::lock_guard lock(S().mutex);
  return S().initialized;
}

bool Advertisement::isSupported() {
  return true;
}

void Advertisement::Initialize(const std::string& gameId, bool /*testMode*/) {
  // A malformed id leaves initialized false, so a later call with a good id still works.
  if (!IsGameId(gameId)) {
    // The id itself is a deployment secret: never in a message.
    Worker().Post([] { Notify([](Listener& l) { l.OnAdsDidError("Invalid game id."); }); });
    return;
  }
  {
    std::lock_guard lock(S().mutex);
    if (S().initialized) return;
    S().initialized = true;
  }
  LoadPlacement();
}

void Advertisement::AddListener(std::weak_ptr<Listener> listener) {
  std::lock_guard lock(S().mutex);
  S().listeners.push_back(std::move(listener));
}

void Advertisement::RemoveListener(const Listener* listener) {
  std::lock_guard lock(S().mutex);
  auto& v = S().listeners;
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const std::weak_ptr<Listener>& w) {
                           // Also drops entries whose listener is already gone.
                           auto l = w.lock();
                           return !l || l.get() == listener;
                         }),
          v.end());
}

bool Advertisement::IsReady(const std::string& placementId) {
  std::lock_guard lock(S().mutex);
  return placementId == REWARDED_PLACEMENT && S().initialized && S().ready;
}

void Advertisement::Show(const std::string& placementId) {
  {
    std::lock_guard lock(S().mutex);
    if (!(placementId == REWARDED_PLACEMENT && S().initialized && S().ready)) {
      Worker().Post([placementId] { Notify([&](Listener& l) { l.OnAdsDidFinish(placementId, ShowResult::Failed); }); });
      return;
    }
    // Cleared before the video starts, so a second Show reports Failed until the next load is
    // done.
    S().ready = false;
  }
  const AdFault fault = AdNetworkSettings::Fault("alternate.fail");
  if (fault == AdFault::Hang) {  // the video is never reported; the placement loads again all the same
    LoadPlacement();
    return;
  }
  if (fault == AdFault::Error) {
    Worker().Post([] { Notify([](Listener& l) { l.OnAdsDidError("The video player stopped."); }); });
    LoadPlacement();
    return;
  }
  if (fault == AdFault::Fail) {
    Worker().Post([placementId] { Notify([&](Listener& l) { l.OnAdsDidFinish(placementId, ShowResult::Failed); }); });
    LoadPlacement();
    return;
  }
  VideoSequence::Events events;
  events.opened = [placementId] {
    Worker().Post([placementId] { Notify([&](Listener& l) { l.OnAdsDidStart(placementId); }); });
  };
  // Closing early counts as Skipped, not Failed; either way the next load starts only now, when
  // the video is over.
  events.closed = [placementId](bool completed) {
    const ShowResult result = completed ? ShowResult::Finished : ShowResult::Skipped;
    Worker().Post([placementId, result] { Notify([&](Listener& l) { l.OnAdsDidFinish(placementId, result); }); });
    LoadPlacement();
  };
  VideoSequence::Play("alternate network", AdNetworkSettings::Seconds("video_seconds", 15), std::move(events));
}

void Advertisement::WaitIdle() {
  Worker().WaitIdle();
}

void Advertisement::Reset() {
  // Must come before the lock: pending tasks take the same mutex and could not finish while it is
  // held here.
  WaitIdle();
  std::lock_guard lock(S().mutex);
  S().initialized = false;
  S().ready = false;
  S().listeners.clear();
}

namespace {
const StaticReset reset(Layer::Ads, &Advertisement::Reset);
}  // namespace

}  // namespace alternate_ads
