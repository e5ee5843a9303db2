#include "services/remote_config_manager.h"

#include "core/settings.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "state/data_manager.h"

void RemoteConfigManager::Reset() {
  _started = false;
}

void RemoteConfigManager::Init() {
  if (_started) return;
  _started = true;
  _Init();
}

void RemoteConfigManager::_Init() {
  RemoteConfigService& service = RemoteConfigService::Get();
  const auto& remote = Settings::Get().remoteConfig;
  auto setting = [&](const char* key) {
    auto it = remote.find(key);
    return it == remote.end() ? std::string() : it->second;
  };
  service.Configure({setting("url"), setting("ca_file"), Application::persistentDataPath()});
  // The answer arrives on the main loop; the manager may be gone by then.
  Ref<RemoteConfigManager> self(this);
  service.SubscribeFetchCompleted([self](const ConfigResponse& response) {
    if (RemoteConfigManager* manager = self.Get()) manager->ApplyRemoteSettings(response);
  });
  service.SetCustomUserID(USER_ID);
  const std::string environment = setting("environment_id");
  if (!environment.empty()) service.SetEnvironmentID(environment);
  service.FetchConfigs(nlohmann::json::object(), nlohmann::json::object());
}

void RemoteConfigManager::ApplyRemoteSettings(const ConfigResponse& configResponse) {
  if (configResponse.requestOrigin != ConfigOrigin::Remote) return;
  const RemoteConfigService& service = RemoteConfigService::Get();
  int limit = MISSING_REWARD_MAX;
  if (service.HasKey("RewardMax")) {
    const int value = service.GetInt("RewardMax", -1);  // -1 also for a value that is no integer
    // A limit that is no whole number of videos a day within reason counts as missing.
    if (value >= 0 && value <= REWARD_MAX_LIMIT) {
      limit = value;
    } else {
      Debug::LogWarning("Remote settings: RewardMax is not a whole number in 0.." + std::to_string(REWARD_MAX_LIMIT));
    }
  }
  DataManager::RewardMaxCount = limit;
  Debug::Log("Remote settings: RewardMax " + std::to_string(limit));
}
