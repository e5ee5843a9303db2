#pragma once
// RateLimiter: at most `limit` events per client in each window of `windowSeconds` (a fixed window per
// client), counted in this process. Memory is bounded: at most `capacity` clients are remembered, the one
// seen least recently giving way to a new one; each call costs the same whatever the number of clients.
// Thread-safe. A store that keeps the counts itself (PostgreSQL, shared by every instance) is used instead.
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

struct sockaddr;

class RateLimiter {
 public:
  RateLimiter(int limit, int64_t windowSeconds, size_t capacity = 200000)
      : limit_(limit), window_(windowSeconds), capacity_(capacity) {}
  // Counts one event; false when the client is over its limit (the event is not counted then).
  bool Allow(const std::string& client, int64_t now);
  // True when the client may not have another event now (nothing is counted).
  bool Exhausted(const std::string& client, int64_t now);
  size_t size();

 private:
  struct Entry {
    int64_t start = 0;
    int count = 0;
    std::list<std::string>::iterator age;
  };
  Entry& Current(const std::string& client, int64_t now);
  int limit_;
  int64_t window_;
  size_t capacity_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> byAge_;  // most recently seen first
};

// The client a peer address counts as: an IPv4 address as such (also when mapped into IPv6), an IPv6
// address by its /64 prefix, which one subscriber usually holds whole ("2001:db8:1:2::/64").
std::string ClientOfAddress(const sockaddr* address);
// The address as text, for the log ("192.0.2.1", "2001:db8::1").
std::string AddressText(const sockaddr* address);
