/*
 * Looks up ads settings as text, a fault or a duration, falling back when a value is absent or
 * unusable.
 */
#include "platform/ads/ad_network_settings.h"

#include <cstdlib>

#include "core/settings.h"

std::string AdNetworkSettings::Get(const std::string& key, const std::string& fallback) {
  const auto& ads = Settings::Get().ads;  // keys without the "ads." prefix
  // Both "ads.load_seconds" and "load_seconds" find the same entry.
  auto it = ads.find(key.rfind("ads.", 0) == 0 ? key.substr(4) : key);
  return it == ads.end() ? fallback : it->second;
}

AdFault AdNetworkSettings::Fault(const std::string& key) {
  const std::string v = Get(key);
  if (v == "true" || v == "1" || v == "fail") return AdFault::Fail;
  if (v == "hang") return AdFault::Hang;
  if (v == "error") return AdFault::Error;
  return AdFault::None;
}

double AdNetworkSettings::Seconds(const std::string& key, double fallback) {
  const std::string v = Get(key);
  if (v.empty()) return fallback;
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  // The whole text must be a number from 0 up to but not including 3600: "15" is taken, "15s"
  // gives the fallback.
  return (end && *end == '\0' && d >= 0 && d < 3600) ? d : fallback;
}
