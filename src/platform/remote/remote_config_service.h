#pragma once
// RemoteConfigService: the remote configuration service. A fetch asks remote_config.url over HTTPS for a JSON
// object of the app configuration's keys ({"RewardMax": 3}); a good answer is kept in the data folder. When
// no good answer comes, the kept one (origin Cached) or nothing (origin Default) is what the app
// configuration holds. Subscribers hear every completed fetch on the main loop.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/service.h"
#include "platform/remote/https_fetch.h"

enum class ConfigOrigin { Default, Cached, Remote };

struct ConfigResponse {
  ConfigOrigin requestOrigin = ConfigOrigin::Default;
  std::string error;  // why the remote answer is missing
};

class RemoteConfigService : public Service<RemoteConfigService, Layer::Remote> {
 public:
  static constexpr const char* CACHE_FILE = "remote_config.json";
  // Far more than a settings object needs (a few keys, one level).
  static constexpr size_t MAX_CACHE_BYTES = 64 * 1024;
  static constexpr int MAX_CACHE_DEPTH = 16;
  struct Settings {
    std::string url;
    std::string caFile;
    std::string dataFolder;
  };

  void Configure(Settings settings) { settings_ = std::move(settings); }
  // The HTTPS client; DefaultHttpsFetch() until replaced.
  void SetFetch(HttpsFetch fetch) { fetch_ = std::move(fetch); }
  void SubscribeFetchCompleted(std::function<void(const ConfigResponse&)> handler);
  void SetCustomUserID(const std::string& id) { userId_ = id; }
  // A 36-character UUID; any other text is refused (and logged).
  bool SetEnvironmentID(const std::string& id);
  void FetchConfigs(const nlohmann::json& userAttributes, const nlohmann::json& appAttributes);

  // The app configuration's integer `key`, or `fallback` when it is missing or not an integer.
  int GetInt(const std::string& key, int fallback) const;
  bool HasKey(const std::string& key) const { return config_.contains(key); }

  static bool IsUuid(const std::string& text);
  static std::string PercentEncode(const std::string& text);
  // Waits for the fetches in flight, then forgets every setting and answer (the static resets call it).
  void Reset();

 private:
  void Complete(ConfigOrigin origin, const std::string& error);
  void UseCache(const std::string& error);

  Settings settings_;
  HttpsFetch fetch_;
  std::vector<std::function<void(const ConfigResponse&)>> handlers_;
  std::string userId_, environmentId_;
  nlohmann::json config_ = nlohmann::json::object();
};
