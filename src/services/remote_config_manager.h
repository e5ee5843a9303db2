#pragma once
// RemoteConfigManager: fetches the remote settings once per start (the daily limit of rewarded videos).
// Until the remote configuration service is in, Init does nothing and the built-in limit holds.
#include "core/scene_instance.h"

class RemoteConfigManager : public SceneInstance<RemoteConfigManager> {
 public:
  void Init() {}
};
