/*
 * Counts events per client in memory and turns peer addresses into log text and client keys. Allow
 * and Exhausted take the mutex and go through Current, which finds or makes the entry, moves the
 * client to the front of the age list and restarts a window that has run out.
 */
#include "rate_limiter.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

RateLimiter::Entry& RateLimiter::Current(const std::string& client, int64_t now) {
  auto it = entries_.find(client);
  if (it == entries_.end()) {
    if (entries_.size() >= capacity_) {
      // The map entry goes first, because its key is read from the list node that pop_back
      // destroys.
      entries_.erase(byAge_.back());
      byAge_.pop_back();
    }
    byAge_.push_front(client);
    it = entries_.emplace(client, Entry{now, 0, byAge_.begin()}).first;
  } else {
    byAge_.splice(byAge_.begin(), byAge_, it->second.age);
  }
  Entry& e = it->second;
  // With a window of 60 and a start of 100, the count restarts from 160 on.
  if (now - e.start >= window_) e.start = now, e.count = 0;
  return e;
}

bool RateLimiter::Allow(const std::string& client, int64_t now) {
  std::lock_guard lock(mutex_);
  Entry& e = Current(client, now);
  if (e.count >= limit_) return false;
  ++e.count;
  return true;
}

bool RateLimiter::Exhausted(const std::string& client, int64_t now) {
  std::lock_guard lock(mutex_);
  // Asking also makes the client the most recently seen, and adds it when it is new.
  return Current(client, now).count >= limit_;
}

size_t RateLimiter::size() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

namespace {
bool MappedIpv4(const sockaddr_in6* a, in_addr& out) {
  if (!IN6_IS_ADDR_V4MAPPED(&a->sin6_addr)) return false;
  std::memcpy(&out, a->sin6_addr.s6_addr + 12, 4);
  return true;
}
}  // namespace

std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    const auto* a6 = reinterpret_cast<const sockaddr_in6*>(address);
    in_addr v4;
    if (MappedIpv4(a6, v4))
      inet_ntop(AF_INET, &v4, text, sizeof text);
    else
      inet_ntop(AF_INET6, &a6->sin6_addr, text, sizeof text);
  }
  return text;
}

std::string ClientOfAddress(const sockaddr* address) {
  if (address->sa_family != AF_INET6) return AddressText(address);
  const auto* a6 = reinterpret_cast<const sockaddr_in6*>(address);
  in_addr v4;
  if (MappedIpv4(a6, v4)) return AddressText(address);
  // The last 8 bytes stay zero, so addresses that share their first 64 bits give the same key.
  in6_addr prefix{};
  std::memcpy(prefix.s6_addr, a6->sin6_addr.s6_addr, 8);
  char text[INET6_ADDRSTRLEN];
  inet_ntop(AF_INET6, &prefix, text, sizeof text);
  return std::string(text) + "/64";
}
