/*
 * Decides whether the host is on a network by matching two kernel views: interface names from the
 * /proc routing tables and interface addresses from getifaddrs. One interface that passes every
 * test is enough. No packet is sent, so true does not mean that a remote host answers.
 */
#include "platform/net/network_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {
// Interfaces that appear in the kernel's IPv4 or IPv6 routing table.
std::set<std::string> RoutedInterfaces() {
  std::set<std::string> names;
  std::ifstream v4("/proc/net/route");
  std::string line;
  std::getline(v4, line);  // header
  while (std::getline(v4, line)) {
    std::istringstream fields(line);
    std::string iface;
    if (fields >> iface) names.insert(iface);
  }
  std::ifstream v6("/proc/net/ipv6_route");
  while (std::getline(v6, line)) {
    std::istringstream fields(line);
    std::string f, iface;
    // The interface name is the tenth and last field of an IPv6 route line, so the last value kept
    // is the name.
    for (int i = 0; i < 10 && fields >> f; ++i) iface = f;
    if (!iface.empty()) names.insert(iface);
  }
  return names;
}
}  // namespace

bool HasRoutedNetworkInterface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  const std::set<std::string> routed = RoutedInterfaces();
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    // ifa_addr can be null for an interface without an address, so this test must come before
    // sa_family is read.
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
    if (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6) continue;
    found = routed.count(i->ifa_name) > 0;
  }
  freeifaddrs(list);
  return found;
}
