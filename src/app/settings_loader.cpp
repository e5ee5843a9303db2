/*
 * Overlays a JSON settings file on an existing Settings object. LoadSettingsFile reads a file of
 * bounded size and hands its text to LoadSettingsText, which checks and parses it and lets a
 * Reader walk the root object, flattening sections into dotted keys such as cloud.base_url.
 * Settings the file does not mention keep their earlier values. A failure returns false with a
 * message that names the file and, for a wrong value, the key.
 */
#include "app/settings_loader.h"

#include <nlohmann/json.hpp>

#include "core/bounded_file.h"
#include "core/json_depth.h"
#include "platform/engine/log.h"

using nlohmann::json;

namespace {
// The sections a nested file may open; each holds plain values.
constexpr const char* SECTIONS[] = {"time", "cloud", "ads", "remote_config", "notifications"};

bool IsSection(const std::string& key) {
  for (const char* s : SECTIONS)
    if (key == s) return true;
  return false;
}

// Splits only for the verdict; the settings keep the string as it was written.
bool HostPortValid(const std::string& s) {
  std::string host;
  int port = 0;
  return SplitHostPort(s, 1, host, port);
}

// Holds references to the path, settings and error text, so it must not outlive them;
// LoadSettingsText uses it as a temporary.
class Reader {
 public:
  Reader(const std::string& path, Settings& s, std::string& error) : path_(path), s_(s), error_(error) {}

  // Stops at the first bad value. Those accepted before it are already stored by then, so the
  // caller passes a copy of its settings.
  bool Root(const json& root) {
    for (auto it = root.begin(); it != root.end(); ++it) {
      if (!IsSection(it.key())) {
        // A dotted key at the root, "cloud.base_url", therefore works like base_url inside a
        // "cloud" object. If both are present the dotted one wins: object keys are iterated in
        // sorted order, and "cloud" comes first.
        if (!Value(it.key(), *it)) return false;
        continue;
      }
      if (!it->is_object()) return Fail(it.key(), "an object of settings");
      for (auto in = it->begin(); in != it->end(); ++in)
        if (!Value(it.key() + "." + in.key(), *in)) return false;
    }
    return true;
  }

 private:
  // Returns false in every case, so a check can report and leave in one statement.
  bool Fail(const std::string& key, const std::string& want) {
    error_ = path_ + ": key \"" + key + "\" must be " + want;
    return false;
  }
  bool Text(const std::string& key, const json& v, std::string& field) {
    if (!v.is_string()) return Fail(key, "a string");
    field = v.get<std::string>();
    return true;
  }
  bool Flag(const std::string& key, const json& v, bool& field) {
    if (!v.is_boolean()) return Fail(key, "true or false");
    field = v.get<bool>();
    return true;
  }

  bool Value(const std::string& key, const json& v) {
    if (key == "time.ntp_servers") {
      const char* want = "a non-empty list of \"host[:port]\" strings";
      if (!v.is_array() || v.empty()) return Fail(key, want);
      std::vector<std::string> servers;
      for (auto& e : v) {
        if (!e.is_string() || !HostPortValid(e.get<std::string>())) return Fail(key, want);
        servers.push_back(e.get<std::string>());
      }
      // The file's list replaces the earlier servers rather than adding to them.
      s_.ntpServers = servers;
      return true;
    }
    if (key == "time.daytime_server") {
      if (!v.is_string() || !HostPortValid(v.get<std::string>())) return Fail(key, "a \"host[:port]\" string");
      s_.daytimeServer = v.get<std::string>();
      return true;
    }
    if (key == "cloud.base_url") return Text(key, v, s_.cloudBaseUrl);
    if (key == "cloud.api_key") return Text(key, v, s_.cloudApiKey);
    if (key == "cloud.ca_file") return Text(key, v, s_.cloudCaFile);
    // What follows the four characters of the prefix becomes the map key, so ads.banner is stored
    // under banner. No name is refused here.
    if (key.rfind("ads.", 0) == 0) return Text(key, v, s_.ads[key.substr(4)]);
    if (key.rfind("remote_config.", 0) == 0) {
      if (v.is_string()) {
        s_.remoteConfig[key.substr(14)] = v.get<std::string>();
      } else if (v.is_number() || v.is_boolean()) {
        // Keeps the JSON spelling, so 5 is stored as "5" and true as "true".
        s_.remoteConfig[key.substr(14)] = v.dump();
      } else {
        return Fail(key, "a string, number or boolean");
      }
      return true;
    }
    if (key == "support_mail") return Text(key, v, s_.supportMail);
    if (key == "more_apps_url") return Text(key, v, s_.moreAppsUrl);
    if (key == "translate_url") return Text(key, v, s_.translateUrl);
    if (key == "store_url") return Text(key, v, s_.storeUrl);
    if (key == "reefling_url") return Text(key, v, s_.reeflingUrl);
    if (key == "font_file") return Text(key, v, s_.fontFile);
    if (key == "notifications.enabled") return Flag(key, v, s_.notificationsEnabled);
    if (key == "notifications.agent") {
      // The setting tells unset from false, so it is assigned only after a valid read. Once set,
      // it overrides the default that StartDesktopServices takes from the kind of run.
      bool agent = false;
      if (!Flag(key, v, agent)) return false;
      s_.notificationsAgent = agent;
      return true;
    }
    // An unknown key does not fail the load, whatever its value; the remaining keys still take
    // effect.
    Debug::LogWarning(path_ + ": unknown settings key \"" + key + "\" ignored");
    return true;
  }

  const std::string& path_;
  Settings& s_;
  std::string& error_;
};
}  // namespace

bool LoadSettingsText(const std::string& text, const std::string& path, Settings& s, std::string& error) {
  // JSON text holds no raw NUL; the parser would take one for the end and ignore what follows.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    error = path + ": not valid JSON (a NUL byte at offset " + std::to_string(nul) + ")";
    return false;
  }
  // Measured on the raw text, so input nested too deeply is refused before the parser builds
  // anything from it.
  if (JsonNestingDepth(text, SETTINGS_MAX_DEPTH) > SETTINGS_MAX_DEPTH) {
    error = path + ": not valid JSON (nested deeper than " + std::to_string(SETTINGS_MAX_DEPTH) + " levels)";
    return false;
  }
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {  // parse errors, and numbers beyond a double (out_of_range)
    error = path + ": not valid JSON (" + e.what() + ")";
    return false;
  }
  // A bare array or number is valid JSON but has no keys to walk.
  if (!root.is_object()) {
    error = path + ": the settings must be one JSON object";
    return false;
  }
  Settings loaded = s;  // all or nothing: a file that fails half-way changes no setting
  if (!Reader(path, loaded, error).Root(root)) return false;
  s = std::move(loaded);
  return true;
}

bool LoadSettingsFile(const std::string& path, Settings& s, std::string& error) {
  std::string text;
  if (ReadBoundedFile(path, SETTINGS_MAX_BYTES, text, error) != FileRead::Ok) {
    // The reader's own reason is wrapped in the final message; the right side is built before
    // error is overwritten.
    error = path + ": cannot be read (" + error + ")";
    return false;
  }
  return LoadSettingsText(text, path, s, error);
}
