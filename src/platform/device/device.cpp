/*
 * Gives the default answers of a Device on a Unix-like desktop, taken from uname, environment
 * variables and the network interfaces, with fixed values where uname fails. It also decides which
 * addresses may be opened; the OpenURL here only logs an accepted address and reports that nothing
 * opened it.
 */
#include "platform/device/device.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/engine/log.h"
#include "platform/net/network_reachability.h"

std::string Device::deviceModel() const {
  utsname u{};
  if (uname(&u) != 0) return "PC";
  return std::string("PC ") + u.machine;
}

std::string Device::operatingSystem() const {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release;
}

float Device::displayScale() const {
  const auto number = [](const char* name) {
    const char* v = std::getenv(name);
    const float f = v && *v ? std::strtof(v, nullptr) : 0.f;
    // Unset, unreadable, non-positive or over-8 values count as 1, which leaves the product below
    // unchanged.
    return f > 0.f && f <= 8.f ? f : 1.f;
  };
  const float gdk = number("GDK_SCALE") * number("GDK_DPI_SCALE");
  // Qt's factor counts only when the GDK product is exactly 1, as with 2 × 0.5.
  return gdk != 1.f ? gdk : number("QT_SCALE_FACTOR");
}

std::string Device::systemLanguage() const {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset, so the search goes on to the next.
    if (v && v[0]) return v;
  }
  return "";
}

NetworkReachability Device::internetReachability() const {
  return HasRoutedNetworkInterface() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                     : NetworkReachability::NotReachable;
}

bool Device::IsOpenableUrl(const std::string& url) {
  auto startsWith = [&](const char* scheme) {
    const size_t n = std::strlen(scheme);
    // Something must follow the scheme: "https:" alone is refused.
    if (url.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!startsWith("https:") && !startsWith("mailto:")) return false;
  // The unsigned cast lets UTF-8 bytes above 0x7f pass; as negative chars they would compare below
  // 0x20.
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Device::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Debug::LogWarning("OpenURL refused: only https: and mailto: addresses are opened");
    return false;
  }
  Debug::Log("OpenURL " + url);
  return false;
}
