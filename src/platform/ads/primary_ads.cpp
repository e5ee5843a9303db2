/*
 * Simulates a rewarded-ad network whose delayed work and ad events run on one worker thread.
 * Initialize sets a flag that a load job reads when it runs; an ad then goes from Empty through
 * Loading to Loaded, and Show makes it Used. Show hands playback to VideoSequence, whose callbacks
 * post back to the worker, where Raise calls the attached handlers. Posted jobs hold the ad
 * weakly, so dropping the last owner silently ends its pending work. A successful load raises no
 * event: callers learn of it through IsLoaded.
 */
#include "platform/ads/primary_ads.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "core/static_reset.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/threads/main_loop_queue.h"
#include "platform/threads/sdk_worker.h"
#include "platform/ads/video_sequence.h"

namespace primary_ads {
namespace {
SdkWorker& Worker() {
  static SdkWorker worker;
  return worker;
}
std::atomic<bool> g_initialized{false};
constexpr const char* kAdapter = "LocalHouseReelAdapter";
}  // namespace

void MobileAds::Initialize(std::function<void(bool)> done) {
  // This setting makes the call throw in the caller's own thread, before any job is queued, so
  // `done` is never called.
  if (AdNetworkSettings::Get("primary.fail_init") == "throw") throw std::runtime_error("no application id");
  const AdFault fault = AdNetworkSettings::Fault("primary.fail_init");
  if (fault == AdFault::Hang) return;
  Worker().Post(
      [fault, done = std::move(done)] {
        const bool ok = fault == AdFault::None;
        // The flag is set before the callback, so code in `done` already sees initialized() answer
        // true.
        g_initialized = ok;
        if (done) done(ok);
      },
      0.05);
}

bool MobileAds::initialized() {
  return g_initialized;
}

void MobileAds::RunOnMainLoop(std::function<void()> action) {
  MainLoopQueue::Post(std::move(action));
}

void MobileAds::WaitIdle() {
  Worker().WaitIdle();
}

void MobileAds::Reset() {
  // A queued Initialize job could set the flag again after the reset, so the queue is drained
  // first.
  WaitIdle();
  g_initialized = false;
}

namespace {
const StaticReset reset(Layer::Ads, &MobileAds::Reset);
}  // namespace

bool RewardedAd::IsValidAdUnitId(const std::string& id) {
  // "ca-app-pub-" 16 digits "/" 10 digits
  const std::string prefix = "ca-app-pub-";
  auto digits = [&](size_t from, size_t n) {
    return std::all_of(id.begin() + from, id.begin() + from + n, [](char c) { return c >= '0' && c <= '9'; });
  };
  // The length test must come first, because `digits` does not check its range: 11 prefix
  // characters plus 16 digits, a slash and 10 digits make 38.
  return id.size() == prefix.size() + 27 && id.compare(0, prefix.size(), prefix) == 0 && digits(prefix.size(), 16) &&
         id[prefix.size() + 16] == '/' && digits(prefix.size() + 17, 10);
}

std::shared_ptr<RewardedAd> RewardedAd::Create(const std::string& adUnitId) {
  // The constructor is private, so make_shared cannot reach it. The ad must be owned by a
  // shared_ptr for weak_from_this to work.
  return std::shared_ptr<RewardedAd>(new RewardedAd(adUnitId));
}

void RewardedAd::Attach(RewardedAdHandlers handlers) {
  std::lock_guard lock(mutex_);
  handlers_ = std::move(handlers);
}

void RewardedAd::Detach() {
  std::lock_guard lock(mutex_);
  handlers_ = {};
}

template <class F>
void RewardedAd::Raise(F RewardedAdHandlers::*event) {
  std::lock_guard lock(mutex_);
  if (handlers_.*event) (handlers_.*event)();
}

void RewardedAd::Raise(std::function<void(const AdError&)> RewardedAdHandlers::*event, const AdError& error) {
  std::lock_guard lock(mutex_);
  if (handlers_.*event) (handlers_.*event)(error);
}

void RewardedAd::LoadAd() {
  {
    std::lock_guard lock(mutex_);
    // Loading, loaded and used ads ignore the call. A failed load goes back to Empty and may be
    // retried; a used ad cannot load again.
    if (state_ != State::Empty) return;
    state_ = State::Loading;
  }
  const AdFault fault = AdNetworkSettings::Fault("primary.fail_load");
  if (fault == AdFault::Hang) return;
  const double delay = AdNetworkSettings::Seconds("load_seconds", 0.4);
  std::weak_ptr<RewardedAd> weak = weak_from_this();
  Worker().Post(
      [weak, fault] {
        auto self = weak.lock();
        if (!self) return;
        std::string error;
        if (!g_initialized) {
          error = "Internal error: the SDK is not initialised.";
        } else if (!IsValidAdUnitId(self->unitId_)) {
          error = "Invalid ad unit id.";  // the id itself is a deployment secret: never in a message
        } else if (fault != AdFault::None) {
          error = "No fill.";
        }
        {
          // The new state is stored before the failure is raised, so a failedToLoad handler can
          // call LoadAd again at once.
          std::lock_guard lock(self->mutex_);
          self->state_ = error.empty() ? State::Loaded : State::Empty;
          if (error.empty()) self->adapter_ = kAdapter;
        }
        if (!error.empty()) self->Raise(&RewardedAdHandlers::failedToLoad, AdError{error});
      },
      delay);
}

bool RewardedAd::IsLoaded() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Loaded;
}

std::string RewardedAd::MediationAdapterClassName() const {
  std::lock_guard lock(mutex_);
  return adapter_;
}

void RewardedAd::Show() {
  std::weak_ptr<RewardedAd> weak = weak_from_this();
  {
    std::lock_guard lock(mutex_);
    const bool loaded = state_ == State::Loaded;
    // The ad is spent under the lock, so of two Show calls one plays and the other gets
    // failedToShow.
    if (loaded) state_ = State::Used;
    if (!loaded) {
      Worker().Post([weak] {
        if (auto self = weak.lock()) self->Raise(&RewardedAdHandlers::failedToShow, AdError{"The ad is not ready."});
      });
      return;
    }
  }
  const AdFault fault = AdNetworkSettings::Fault("primary.fail_show");
  if (fault == AdFault::Hang) return;
  if (fault != AdFault::None) {
    Worker().Post([weak] {
      if (auto self = weak.lock()) self->Raise(&RewardedAdHandlers::failedToShow, AdError{"The video could not play."});
    });
    return;
  }
  // The sequence reports on the main thread; the events go out from the SDK's thread as a vendor's would.
  VideoSequence::Events events;
  events.opened = [weak] {
    Worker().Post([weak] {
      if (auto self = weak.lock()) self->Raise(&RewardedAdHandlers::opening);
    });
  };
  events.completed = [weak] {
    Worker().Post([weak] {
      if (auto self = weak.lock()) self->Raise(&RewardedAdHandlers::userEarnedReward);
    });
  };
  // The flag is dropped because the reward has its own event: a sequence watched to its end has
  // already posted userEarnedReward ahead of this.
  events.closed = [weak](bool) {
    Worker().Post([weak] {
      if (auto self = weak.lock()) self->Raise(&RewardedAdHandlers::closed);
    });
  };
  VideoSequence::Play("primary network", AdNetworkSettings::Seconds("video_seconds", 15), std::move(events));
}

}  // namespace primary_ads
