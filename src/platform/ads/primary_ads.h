#pragma once
// The primary ad network, local to this machine: rewarded videos are the house reel (VideoSequence). Like a
// vendor SDK it raises every event of a rewarded ad on its own thread; MobileAds::RunOnMainLoop hands work
// back to the main loop. Its behaviour follows AdNetworkSettings.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace primary_ads {

struct AdError {
  std::string message;
};

class MobileAds {
 public:
  // Starts the SDK; `done(ok)` comes on the SDK's thread.
  static void Initialize(std::function<void(bool ok)> done);
  static bool initialized();
  // `action` runs on the main loop in the next frame.
  static void RunOnMainLoop(std::function<void()> action);
  // Waits until the SDK's thread has nothing left to do (tests).
  static void WaitIdle();
  // Waits, then forgets the initialisation (tests).
  static void Reset();
};

// The five events of a rewarded ad. Each runs on the SDK's thread.
struct RewardedAdHandlers {
  std::function<void(const AdError&)> failedToLoad;
  std::function<void()> opening;
  std::function<void(const AdError&)> failedToShow;
  std::function<void()> userEarnedReward;
  std::function<void()> closed;
};

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
 public:
  static std::shared_ptr<RewardedAd> Create(const std::string& adUnitId);

  // Attach replaces the handlers; Detach removes them, and no event is raised to them after it returns.
  void Attach(RewardedAdHandlers handlers);
  void Detach();
  void LoadAd();
  bool IsLoaded() const;
  // Call on the main thread: the video is drawn in the active scene.
  void Show();
  // The network that served the loaded ad ("" before a load succeeded).
  std::string MediationAdapterClassName() const;

  static bool IsValidAdUnitId(const std::string& id);

 private:
  explicit RewardedAd(std::string unitId) : unitId_(std::move(unitId)) {}
  template <class F>
  void Raise(F RewardedAdHandlers::*event);
  void Raise(std::function<void(const AdError&)> RewardedAdHandlers::*event, const AdError& error);

  std::string unitId_;
  // Guards every field below. Events are raised holding it, so Detach waits for a running one; recursive so
  // that a handler may read the ad.
  mutable std::recursive_mutex mutex_;
  RewardedAdHandlers handlers_;
  enum class State { Empty, Loading, Loaded, Used } state_ = State::Empty;
  std::string adapter_;
};

}  // namespace primary_ads
