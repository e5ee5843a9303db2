#pragma once
// Settings: the deployment settings (servers, keys, pages), built-in defaults overridden by --config.
// Secrets (cloud.api_key, ad ids) have no built-in value that works against a real server and are never
// logged.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/service.h"

struct Settings : Service<Settings, Layer::Core> {
  std::vector<std::string> ntpServers{"ntp.nict.jp", "time.google.com"};
  std::string daytimeServer = "time.nist.gov:13";
  std::string cloudBaseUrl = "https://pondrel.invalid";
  std::string cloudApiKey;  // secret
  std::string cloudCaFile;
  std::map<std::string, std::string> ads;           // ads.* (secret ids)
  std::map<std::string, std::string> remoteConfig;  // remote_config.*
  std::string supportMail = "support@pondrel.invalid";
  std::string moreAppsUrl = "https://pondrel.invalid/apps";
  std::string translateUrl = "https://pondrel.invalid/translate";
  std::string storeUrl = "https://pondrel.invalid/store";
  std::string reeflingUrl = "https://pondrel.invalid/reefling";  // the store page of the maker's other game
  std::string fontFile;                                          // empty: ask fontconfig
  bool notificationsEnabled = true;                              // reminders while the game is not in use
  // Hand a waiting reminder to the reminder agent at quit; unset: yes, except in automated runs (headless,
  // --input, --run-seconds, --screenshot).
  std::optional<bool> notificationsAgent;

  // Back to the built-in values (the static resets do it).
  void Reset() { *this = Settings(); }
};

// "host[:port]" split into its parts; the port is `defaultPort` when absent. False for a port outside
// 1..65535 or a host that is empty or holds anything but a name's or an address's characters.
bool SplitHostPort(const std::string& text, int defaultPort, std::string& host, int& port);
