#pragma once
// The alternate ad network, local to this machine: placements play the house reel (VideoSequence). Listener
// calls come on the SDK's own thread. Its behaviour follows AdNetworkSettings.
#include <memory>
#include <string>

namespace alternate_ads {

enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnAdsReady(const std::string& placementId) = 0;
  virtual void OnAdsDidStart(const std::string& placementId) = 0;
  virtual void OnAdsDidError(const std::string& message) = 0;
  virtual void OnAdsDidFinish(const std::string& placementId, ShowResult showResult) = 0;
};

class Advertisement {
 public:
  static constexpr const char* REWARDED_PLACEMENT = "rewardedVideo";

  static bool isInitialized();
  static bool isSupported();
  // A game id of seven decimal digits starts loading every placement; another is reported to the listeners.
  static void Initialize(const std::string& gameId, bool testMode);
  // Held weakly: a listener that is gone hears nothing.
  static void AddListener(std::weak_ptr<Listener> listener);
  static void RemoveListener(const Listener* listener);
  static bool IsReady(const std::string& placementId);
  // Call on the main thread: the video is drawn in the active scene.
  static void Show(const std::string& placementId);

  static void WaitIdle();
  static void Reset();
};

}  // namespace alternate_ads
