#include "platform/device/device.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "platform/engine/log.h"
#include "platform/net/network_reachability.h"

namespace {
Device g_default;
Device* g_current = nullptr;
}  // namespace

Device& Device::Get() {
  return g_current ? *g_current : g_default;
}
void Device::Set(Device* device) {
  g_current = device;
}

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

std::string Device::systemLanguage() const {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && v[0]) return v;
  }
  return "";
}

NetworkReachability Device::internetReachability() const {
  return HasRoutedNetworkInterface() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                     : NetworkReachability::NotReachable;
}

bool Device::OpenURL(const std::string& url) {
  Debug::Log("OpenURL " + url);
  return false;
}
