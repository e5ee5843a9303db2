#pragma once
// RemoteConfigManager: fetches the remote settings once per start and takes the daily video limit from them.
// Only an answer of the remote service itself counts; a cached or default one leaves the built-in limit.
#include "core/static_reset.h"
#include "platform/engine/scene_instance.h"
#include "platform/remote/remote_config_service.h"

class RemoteConfigManager : public SceneInstance<RemoteConfigManager> {
 public:
  static constexpr const char* USER_ID = "default-user-id";
  static constexpr int MISSING_REWARD_MAX = 5;
  static constexpr int REWARD_MAX_LIMIT = 1000;

  // Starts the fetch (once per run; later calls do nothing).
  void Init();
  void ApplyRemoteSettings(const ConfigResponse& configResponse);
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Services, &Reset};

 protected:
  void Start() override { Init(); }

 private:
  void _Init();
  static inline bool _started = false;
};
