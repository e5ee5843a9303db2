#pragma once
// AdAlternateManager: the alternate ad network, used for the rest of the run once the primary one has
// failed. Its listener calls arrive on the network's thread and are handed to the main loop before they
// touch any state, so the flags below are only ever used on the main thread.
#include <atomic>
#include <memory>
#include <string>

#include "core/static_reset.h"
#include "platform/engine/singleton_component.h"
#include "platform/ads/alternate_ads.h"

class AdAlternateManager : public SingletonComponent<AdAlternateManager> {
 public:
  static constexpr const char* PLACEMENT = alternate_ads::Advertisement::REWARDED_PLACEMENT;
  static constexpr const char* DEFAULT_GAME_ID = "0000000";

  static inline std::atomic<bool> rewardEarned{false};
  static inline bool activatedFlag = false;  // a video is in progress; blocks a second start
  static bool rewardShowing() { return _rewardShowing; }
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Services, &Reset};

  void InitAlternateAds();
  bool IsRewardLoaded(bool checkDailyLimit);
  bool ShowReward(bool checkDailyLimit);
  void OnEndReward(bool normal);

  // The network's listener calls, on the main loop.
  void OnAdsReady(const std::string& placementId);
  void OnAdsDidStart(const std::string& placementId);
  void OnAdsDidError(const std::string& message);
  void OnAdsDidFinish(const std::string& placementId, alternate_ads::ShowResult showResult);

  int volumeFlag = -1;
  bool showRewardEarnedPopup = false;
  const std::string& gameId() const { return _gameId; }

 protected:
  void Init() override;
  void Update() override;
  void OnDestroy() override;

 private:
  class Relay;
  static inline bool _rewardShowing = false;
  std::string _gameId;
  std::shared_ptr<Relay> relay_;
};
