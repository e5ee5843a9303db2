#include "app/settings_loader.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/log.h"

using nlohmann::json;

namespace {
void Flatten(const json& j, const std::string& prefix, std::vector<std::pair<std::string, const json*>>& out) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
    if (it->is_object()) {
      Flatten(*it, key, out);
    } else {
      out.emplace_back(key, &*it);
    }
  }
}

bool HostPortValid(const std::string& s) {
  std::string host;
  int port = 0;
  return SplitHostPort(s, 1, host, port);
}
}  // namespace

bool LoadSettingsText(const std::string& text, const std::string& path, Settings& s, std::string& error) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    error = path + ": not valid JSON (" + e.what() + ")";
    return false;
  }
  if (!root.is_object()) {
    error = path + ": the settings must be one JSON object";
    return false;
  }
  std::vector<std::pair<std::string, const json*>> entries;
  Flatten(root, "", entries);
  for (auto& [key, value] : entries) {
    auto fail = [&, k = key](const std::string& want) {
      error = path + ": key \"" + k + "\" must be " + want;
      return false;
    };
    auto text = [&](std::string& field) {
      if (!value->is_string()) return fail("a string");
      field = value->get<std::string>();
      return true;
    };
    if (key == "time.ntp_servers") {
      if (!value->is_array() || value->empty()) return fail("a non-empty list of \"host[:port]\" strings");
      std::vector<std::string> servers;
      for (auto& v : *value) {
        if (!v.is_string() || !HostPortValid(v.get<std::string>())) {
          return fail("a non-empty list of \"host[:port]\" strings");
        }
        servers.push_back(v.get<std::string>());
      }
      s.ntpServers = servers;
    } else if (key == "time.daytime_server") {
      if (!value->is_string() || !HostPortValid(value->get<std::string>())) return fail("a \"host[:port]\" string");
      s.daytimeServer = value->get<std::string>();
    } else if (key == "cloud.base_url") {
      if (!text(s.cloudBaseUrl)) return false;
    } else if (key == "cloud.api_key") {
      if (!text(s.cloudApiKey)) return false;
    } else if (key == "cloud.ca_file") {
      if (!text(s.cloudCaFile)) return false;
    } else if (key.rfind("ads.", 0) == 0) {
      if (!text(s.ads[key.substr(4)])) return false;
    } else if (key.rfind("remote_config.", 0) == 0) {
      if (value->is_string()) {
        s.remoteConfig[key.substr(14)] = value->get<std::string>();
      } else if (value->is_number() || value->is_boolean()) {
        s.remoteConfig[key.substr(14)] = value->dump();
      } else {
        return fail("a string, number or boolean");
      }
    } else if (key == "support_mail") {
      if (!text(s.supportMail)) return false;
    } else if (key == "more_apps_url") {
      if (!text(s.moreAppsUrl)) return false;
    } else if (key == "translate_url") {
      if (!text(s.translateUrl)) return false;
    } else if (key == "store_url") {
      if (!text(s.storeUrl)) return false;
    } else if (key == "font_file") {
      if (!text(s.fontFile)) return false;
    } else if (key == "notifications.enabled") {
      if (!value->is_boolean()) return fail("true or false");
      s.notificationsEnabled = value->get<bool>();
    } else if (key == "notifications.agent") {
      if (!value->is_boolean()) return fail("true or false");
      s.notificationsAgent = value->get<bool>();
    } else {
      Debug::LogWarning(path + ": unknown settings key \"" + key + "\" ignored");
    }
  }
  return true;
}

bool LoadSettingsFile(const std::string& path, Settings& s, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = path + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return LoadSettingsText(ss.str(), path, s, error);
}
