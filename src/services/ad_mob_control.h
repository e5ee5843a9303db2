#pragma once
// AdMobControl: the rewarded-video service and the entry point of every caller. It drives the primary ad
// network until that fails to load or to show a video; from then on, for the rest of the run, every call
// goes to AdAlternateManager (useAlternateAds). Init() starts both once the trusted clock has synchronised;
// it may throw, and its caller reports that to analytics.
//
// The primary network raises its events on its own thread: the opening and earned events only write the
// atomics volumeFlag and rewardEarned, everything else is queued to the main loop. Popup, gold, count and
// volume all change in the frame step.
//
// Every show ends in exactly one OnEndReward: a video the network never reports back ends as a failure after
// SHOW_TIMEOUT, and an initialisation or a load that never answers counts as a failure of the network, so no
// video keeps the sound muted or the game held for the rest of the run.
#include <atomic>
#include <memory>
#include <string>

#include "core/static_reset.h"
#include "platform/engine/scene_instance.h"
#include "platform/ads/primary_ads.h"

class AdMobControl : public SceneInstance<AdMobControl> {
 public:
  static constexpr int32_t REWARD_GOLD = 200;
  static constexpr double INIT_TIMEOUT = 15;  // game seconds
  static constexpr double LOAD_TIMEOUT = 30;
  static constexpr double SHOW_TIMEOUT = 90;
  static constexpr const char* DEFAULT_UNIT_ID = "ca-app-pub-0000000000000000/0000000000";

  static inline bool useAlternateAds = false;
  static inline std::string rewardUnitId;  // ads.primary.unit_id, read at Init
  static inline std::atomic<bool> rewardEarned{false};

  // True while a rewarded video covers the game: the flag of the network in use (the alternate one's while
  // useAlternateAds), kept up to date by every start and end of a video.
  static inline bool rewardShowing = false;
  // Starts both networks once; nothing before the first successful time synchronisation.
  static void Init();
  // The statics as at start; waits for the networks' threads (tests).
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Services, &Reset};
  // The shared half of the frame step once a video has paid: popup and gold, the day's count, the daily-limit
  // event.
  static void CountRewardedVideo();

  // A video can be shown now (and, with `checkDailyLimit`, today's count is below RewardMaxCount).
  static bool IsRewardLoaded(bool checkDailyLimit);
  // Starts a video; false when none could be started.
  static bool ShowReward(bool checkDailyLimit);
  // rewardShowing from the network in use.
  static void SyncRewardShowing();

  void RequestReward();
  void OnEndReward(bool normal);

  std::shared_ptr<primary_ads::RewardedAd> rewardedAd;
  bool inited = false;
  // Written on the network's thread; shared with its handlers so it outlives this component.
  std::shared_ptr<std::atomic<int>> volumeFlag = std::make_shared<std::atomic<int>>(-1);
  bool showRewardEarnedPopup = false;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void InitNetworks();
  void SwitchToAlternate();
  primary_ads::RewardedAdHandlers Handlers();
  bool ShowPrimary(bool checkDailyLimit);

  static inline bool _rewardShowing = false;
};
