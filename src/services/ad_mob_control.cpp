/*
 * Sends rewarded-video requests to the primary network until SwitchToAlternate turns them over to
 * the alternate one. On the primary path InitNetworks leads to RequestReward, which creates an ad,
 * attaches the events from Handlers and loads it; ShowPrimary plays it, and a close, a show
 * failure or a time-out ends it in OnEndReward. The payout waits as a flag for Update, whose
 * CountRewardedVideo step also serves the alternate network. Named timers cover start, load and
 * show, so a silent network still leads to an outcome.
 */
#include "services/ad_mob_control.h"

#include "platform/audio/audio_listener.h"
#include "platform/engine/log.h"
#include "platform/ads/ad_network_settings.h"
#include "services/ad_alternate_manager.h"
#include "services/analytics_manager.h"
#include "services/services_hooks.h"
#include "state/data_manager.h"

using primary_ads::AdError;
using primary_ads::MobileAds;
using primary_ads::RewardedAd;

void AdMobControl::SyncRewardShowing() {
  // This is a copy, not a live view: it has to be refreshed after a change to either network's
  // flag or to useAlternateAds, or callers read a stale value.
  rewardShowing = useAlternateAds ? AdAlternateManager::rewardShowing() : _rewardShowing;
}

void AdMobControl::Reset() {
  useAlternateAds = false;
  rewardUnitId.clear();
  rewardEarned = false;
  _rewardShowing = false;
  rewardShowing = false;
}

void AdMobControl::Init() {
  AdMobControl* self = instance();
  if (!self) {
    Debug::LogWarning("AdMobControl is nothing: no rewarded videos in this run");
    return;
  }
  self->InitNetworks();
}

void AdMobControl::InitNetworks() {
  if (inited) return;
  // Set before the work, so a throw from Initialize is not followed by a second start, and
  // RequestReward, which refuses to run without it, can be called from the answer.
  inited = true;
  rewardUnitId = AdNetworkSettings::Get("primary.unit_id", DEFAULT_UNIT_ID);
  if (AdAlternateManager* alternate = AdAlternateManager::instance()) alternate->InitAlternateAds();
  // Its being pending is the sign that an answer is still awaited, so it is armed before
  // Initialize. Whichever comes first, answer or time-out, ends the wait, and the other has no
  // effect.
  Invoke("InitTimeout", INIT_TIMEOUT, [this] {
    Debug::LogWarning("Rewarded video: the primary network did not start within " +
                      std::to_string(static_cast<int>(INIT_TIMEOUT)) + " s");
    AnalyticsManager::Log("RewardedAdFailedToLoad", "message", "initialisation timed out");
    SwitchToAlternate();
  });
  try {
    MobileAds::Initialize([](bool ok) {
      MobileAds::RunOnMainLoop([ok] {
        AdMobControl* self = instance();
        if (!self || !self->IsInvoking("InitTimeout")) return;  // gone, or already given up on
        self->CancelInvoke("InitTimeout");
        if (ok) {
          self->RequestReward();
        } else {
          AnalyticsManager::Log("RewardedAdFailedToLoad", "message", "initialisation failed");
          self->SwitchToAlternate();
        }
      });
    });
  } catch (...) {
    // The caller reports the failure; the alternate network still serves this run.
    CancelInvoke("InitTimeout");
    SwitchToAlternate();
    throw;
  }
}

void AdMobControl::SwitchToAlternate() {
  useAlternateAds = true;
  SyncRewardShowing();
  if (AdAlternateManager* alternate = AdAlternateManager::instance()) alternate->InitAlternateAds();
}

primary_ads::RewardedAdHandlers AdMobControl::Handlers() {
  // Weak, because handlers kept by the ad with a strong pointer to it would hold it in memory for
  // good. This reads the member, so RequestReward must store the new ad before it calls Handlers.
  std::weak_ptr<RewardedAd> ad = rewardedAd;
  std::shared_ptr<std::atomic<int>> volume = volumeFlag;
  // The queued halves find the component on the main loop and ignore an ad that has been replaced since.
  auto current = [ad]() -> AdMobControl* {
    AdMobControl* self = instance();
    auto live = ad.lock();
    return self && live && self->rewardedAd == live ? self : nullptr;
  };
  primary_ads::RewardedAdHandlers h;
  h.opening = [volume, current] {
    volume->store(0);
    MobileAds::RunOnMainLoop([current] {
      if (AdMobControl* self = current())
        AnalyticsManager::Log("RewardAdOpening", "message", self->rewardedAd->MediationAdapterClassName());
    });
  };
  h.userEarnedReward = [] { rewardEarned.store(true); };
  h.closed = [current] {
    MobileAds::RunOnMainLoop([current] {
      if (AdMobControl* self = current()) {
        self->OnEndReward(true);
        self->RequestReward();
      }
    });
  };
  h.failedToLoad = [current](const AdError& error) {
    MobileAds::RunOnMainLoop([current, message = error.message] {
      AdMobControl* self = current();
      if (!self) return;
      self->CancelInvoke("LoadTimeout");
      AnalyticsManager::Log("RewardedAdFailedToLoad", "message", message);
      self->SwitchToAlternate();
    });
  };
  h.failedToShow = [current](const AdError& error) {
    MobileAds::RunOnMainLoop([current, message = error.message] {
      AdMobControl* self = current();
      if (!self) return;
      self->OnEndReward(false);
      AnalyticsManager::Log("RewardedAdFailedToShow", "message", message);
      self->SwitchToAlternate();
    });
  };
  return h;
}

void AdMobControl::RequestReward() {
  if (!inited) return;
  if (rewardedAd) rewardedAd->Detach();
  rewardedAd = RewardedAd::Create(rewardUnitId);
  rewardedAd->Attach(Handlers());
  rewardedAd->LoadAd();
  CancelInvoke("LoadTimeout");
  // A successful load does not cancel this timer, so the callback checks IsLoaded itself. A new
  // request restarts it, which leaves one running.
  Invoke("LoadTimeout", LOAD_TIMEOUT, [this] {
    if (useAlternateAds || !rewardedAd || rewardedAd->IsLoaded()) return;
    Debug::LogWarning("Rewarded video: the primary network did not load a video within " +
                      std::to_string(static_cast<int>(LOAD_TIMEOUT)) + " s");
    AnalyticsManager::Log("RewardedAdFailedToLoad", "message", "load timed out");
    SwitchToAlternate();
  });
}

bool AdMobControl::IsRewardLoaded(bool checkDailyLimit) {
  if (useAlternateAds) {
    AdAlternateManager* alternate = AdAlternateManager::instance();
    return alternate && alternate->IsRewardLoaded(checkDailyLimit);
  }
  if (checkDailyLimit && DataManager::reward_watch_count >= DataManager::RewardMaxCount) return false;
  AdMobControl* self = instance();
  return self && self->rewardedAd && self->rewardedAd->IsLoaded();
}

bool AdMobControl::ShowReward(bool checkDailyLimit) {
  if (useAlternateAds) {
    AdAlternateManager* alternate = AdAlternateManager::instance();
    return alternate && alternate->ShowReward(checkDailyLimit);
  }
  AdMobControl* self = instance();
  return self && self->ShowPrimary(checkDailyLimit);
}

bool AdMobControl::ShowPrimary(bool checkDailyLimit) {
  if (!IsRewardLoaded(checkDailyLimit)) return false;
  if (_rewardShowing) return false;
  // Raised before Show, because OnEndReward ignores an end that finds the flag down: the sound
  // would stay muted and nothing would be paid.
  _rewardShowing = true;
  SyncRewardShowing();
  rewardEarned = false;
  rewardedAd->Show();
  Invoke("ShowTimeout", SHOW_TIMEOUT, [this] {
    Debug::LogWarning("Rewarded video: the primary network never reported the end of the video");
    AnalyticsManager::Log("RewardedAdFailedToShow", "message", "no end reported");
    OnEndReward(false);
    // The new ad replaces the one that went silent, so a close still queued for the old one fails
    // the check in Handlers and is ignored.
    RequestReward();
  });
  return true;
}

void AdMobControl::OnEndReward(bool normal) {
  // A duplicate or late end (a close after the time-out) finds no video showing and pays nothing.
  if (!_rewardShowing) return;
  _rewardShowing = false;
  SyncRewardShowing();
  CancelInvoke("ShowTimeout");
  volumeFlag->store(1);
  // Earned and then closed pays; closed without earning, or earned and then timed out, does not.
  // The exchange clears the mark either way.
  if (rewardEarned.exchange(false) && normal) showRewardEarnedPopup = true;
}

void AdMobControl::CountRewardedVideo() {
  int32_t count = 0;
  {
    SaveBatch batch;  // the reward's gold and the count are one change
    if (ServicesHooks::showRewardEarnedPopup) ServicesHooks::showRewardEarnedPopup();
    count = DataManager::reward_watch_count + 1;
    DataManager::reward_watch_count = count;
  }
  // Equality logs the event once, as the count reaches the limit. Videos shown without the daily
  // check can push the count further: if the limit were 5, the fifth would log and the sixth would
  // not.
  if (count == DataManager::RewardMaxCount) {
    AnalyticsManager::Log("DailyLimitReached", "day", std::to_string(static_cast<int32_t>(DataManager::day_count)));
  }
}

void AdMobControl::Update() {
  // One exchange: a mute written by the network's thread between a read and a clear would be lost.
  const int volume = volumeFlag->exchange(-1);
  if (volume != -1) AudioListener::SetVolume(static_cast<float>(volume));
  if (showRewardEarnedPopup) {
    showRewardEarnedPopup = false;
    CountRewardedVideo();
  }
}

void AdMobControl::OnDestroy() {
  if (rewardedAd) rewardedAd->Detach();
}
