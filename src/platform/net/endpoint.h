#pragma once
// Endpoint: one socket address (IPv4 or IPv6) and name resolution.
//   Resolve("pool.example", 123, SocketKind::Datagram)        blocking, for worker threads
//   Resolve("time.example", 13, SocketKind::Stream, 300)      gives up after 300 ms (main thread)
#include <sys/socket.h>

#include <string>
#include <vector>

enum class SocketKind { Datagram, Stream };

struct Endpoint {
  sockaddr_storage addr{};
  socklen_t length = 0;

  int family() const { return addr.ss_family; }
  int port() const;
  // "127.0.0.1:123" or "[::1]:123".
  std::string ToString() const;
  // Same family, address and port.
  bool SameAs(const Endpoint& other) const;
  const sockaddr* sa() const { return reinterpret_cast<const sockaddr*>(&addr); }
  sockaddr* sa() { return reinterpret_cast<sockaddr*>(&addr); }
};

// The addresses of `host` (a name or a numeric address), IPv4 first. Empty on failure, with the
// resolver's message in `error`. `timeoutMs` < 0 waits as long as the system resolver does.
std::vector<Endpoint> Resolve(const std::string& host, int port, SocketKind kind, std::string& error,
                              int timeoutMs = -1);
