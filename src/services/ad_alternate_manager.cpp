/*
 * Plays rewarded videos from the alternate ad network, one at a time. ShowReward raises the
 * showing flags, asks for silence and starts a time-out; the listener's finish or error call,
 * replayed on the main loop by Relay, or that time-out then ends the video through OnEndReward.
 * The volume and the payout are left as requests, which the next Update carries out.
 */
#include "services/ad_alternate_manager.h"

#include "platform/audio/audio_listener.h"
#include "platform/engine/log.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/threads/main_loop_queue.h"
#include "services/ad_mob_control.h"
#include "services/analytics_manager.h"
#include "state/data_manager.h"

using alternate_ads::Advertisement;
using alternate_ads::ShowResult;

// Takes the listener calls on the network's thread and replays them on the main loop, where the manager is
// looked up again (it may be gone by then).
class AdAlternateManager::Relay : public alternate_ads::Listener {
 public:
  void OnAdsReady(const std::string& id) override {
    Post([id](AdAlternateManager& m) { m.OnAdsReady(id); });
  }
  void OnAdsDidStart(const std::string& id) override {
    Post([id](AdAlternateManager& m) { m.OnAdsDidStart(id); });
  }
  void OnAdsDidError(const std::string& message) override {
    Post([message](AdAlternateManager& m) { m.OnAdsDidError(message); });
  }
  void OnAdsDidFinish(const std::string& id, ShowResult result) override {
    Post([id, result](AdAlternateManager& m) { m.OnAdsDidFinish(id, result); });
  }

 private:
  template <class F>
  static void Post(F call) {
    // The posted call holds its own copies of the id or message, because the caller's references
    // may be gone when the main loop runs it.
    MainLoopQueue::Post([call = std::move(call)] {
      if (hasInstance()) call(*instance());
    });
  }
};

void AdAlternateManager::Reset() {
  rewardEarned = false;
  activatedFlag = false;
  _rewardShowing = false;
}

void AdAlternateManager::Init() {
  relay_ = std::make_shared<Relay>();
  Advertisement::AddListener(relay_);
}

void AdAlternateManager::OnDestroy() {
  if (relay_) Advertisement::RemoveListener(relay_.get());
}

void AdAlternateManager::InitAlternateAds() {
  // Reached both from AdMobControl's start and from its switch to this network; once the SDK is
  // initialised, a further call ends here.
  if (Advertisement::isInitialized() || !Advertisement::isSupported()) return;
  _gameId = AdNetworkSettings::Get("alternate.game_id", DEFAULT_GAME_ID);
  Advertisement::Initialize(_gameId, false);
}

bool AdAlternateManager::IsRewardLoaded(bool checkDailyLimit) {
  if (checkDailyLimit && DataManager::reward_watch_count >= DataManager::RewardMaxCount) return false;
  return Advertisement::IsReady(PLACEMENT);
}

bool AdAlternateManager::ShowReward(bool checkDailyLimit) {
  if (activatedFlag || !Advertisement::isInitialized() || !Advertisement::isSupported()) return false;
  if (!IsRewardLoaded(checkDailyLimit)) return false;
  activatedFlag = true;
  volumeFlag = 0;
  _rewardShowing = true;
  AdMobControl::SyncRewardShowing();
  // A finish that comes after the time-out leaves rewardEarned set, since OnEndReward returns
  // early then. Clearing it here keeps that old reward from paying for this video.
  rewardEarned = false;
  Advertisement::Show(PLACEMENT);
  AnalyticsManager::Log("RewardAdShowAlternate");
  Invoke("ShowTimeout", AdMobControl::SHOW_TIMEOUT, [this] {
    Debug::LogWarning("Rewarded video: the alternate network never reported the end of the video");
    AnalyticsManager::Log("AlternateAdRewardFail");
    OnEndReward(false);
  });
  return true;
}

void AdAlternateManager::OnEndReward(bool normal) {
  if (!_rewardShowing) return;
  _rewardShowing = false;
  AdMobControl::SyncRewardShowing();
  activatedFlag = false;
  CancelInvoke("ShowTimeout");
  volumeFlag = 1;
  // The exchange stands first so that the mark is used up even when normal is false: a reward
  // followed by a failed end pays nothing, then or later.
  if (rewardEarned.exchange(false) && normal) showRewardEarnedPopup = true;
}

void AdAlternateManager::OnAdsReady(const std::string&) {}
void AdAlternateManager::OnAdsDidStart(const std::string&) {}

void AdAlternateManager::OnAdsDidError(const std::string& message) {
  AnalyticsManager::Log("AlternateAdError", "message", message);
  if (_rewardShowing) OnEndReward(false);
}

void AdAlternateManager::OnAdsDidFinish(const std::string& placementId, ShowResult showResult) {
  if (placementId != PLACEMENT) return;
  switch (showResult) {
    case ShowResult::Failed:
      AnalyticsManager::Log("AlternateAdRewardFail");
      OnEndReward(false);
      break;
    case ShowResult::Skipped:
    case ShowResult::Finished:
      AnalyticsManager::Log("AlternateAdRewardClose");
      // A skipped video also ends normally and gets the sound back, but without this mark
      // OnEndReward requests no payout.
      if (showResult == ShowResult::Finished) rewardEarned = true;
      OnEndReward(true);
      break;
  }
}

void AdAlternateManager::Update() {
  // -1 means no change is waiting. If a video starts and ends between two frames, the 1 has
  // replaced the 0 and the sound is not muted at all.
  if (volumeFlag != -1) {
    AudioListener::SetVolume(static_cast<float>(volumeFlag));
    volumeFlag = -1;
  }
  if (showRewardEarnedPopup) {
    showRewardEarnedPopup = false;
    AdMobControl::CountRewardedVideo();
  }
}
