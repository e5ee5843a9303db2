/*
 * Reads, prints and compares socket addresses kept in a sockaddr_storage, and turns a host into a
 * list of them. Resolve tries the host as a numeric address first, then either blocks in
 * getaddrinfo or, given a time limit, starts glibc's getaddrinfo_a and waits until a deadline.
 * Each lookup that succeeds goes through Collect, which copies the addresses out before the
 * resolver's list is freed.
 */
#include "platform/net/endpoint.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

// The port is stored in network byte order inside the family's own struct. An endpoint that was
// never filled in has family 0 and gives port 0.
int Endpoint::port() const {
  if (family() == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&addr)->sin_port);
  if (family() == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_port);
  return 0;
}

std::string Endpoint::ToString() const {
  char buf[INET6_ADDRSTRLEN] = {};
  std::string out;
  if (family() == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&addr)->sin_addr, buf, sizeof buf);
    out.append(buf);
  } else if (family() == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_addr, buf, sizeof buf);
    out.append("[").append(buf).append("]");
  } else {
    return "(none)";
  }
  out.append(":").append(std::to_string(port()));
  return out;
}

// Compares fields one by one, so padding, the IPv6 flow label and the scope do not count. Two
// empty endpoints are not the same: with no known family the result is false.
bool Endpoint::SameAs(const Endpoint& o) const {
  if (family() != o.family() || port() != o.port()) return false;
  if (family() == AF_INET) {
    return reinterpret_cast<const sockaddr_in*>(&addr)->sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in*>(&o.addr)->sin_addr.s_addr;
  }
  if (family() == AF_INET6) {
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(&addr)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(&o.addr)->sin6_addr, sizeof(in6_addr)) == 0;
  }
  return false;
}

namespace {
std::vector<Endpoint> Collect(const addrinfo* list) {
  std::vector<Endpoint> out;
  for (const addrinfo* ai = list; ai; ai = ai->ai_next) {
    // The length test keeps the memcpy below inside e.addr.
    if ((ai->ai_family != AF_INET && ai->ai_family != AF_INET6) || ai->ai_addrlen > sizeof(sockaddr_storage)) {
      continue;
    }
    Endpoint e;
    std::memcpy(&e.addr, ai->ai_addr, ai->ai_addrlen);
    e.length = ai->ai_addrlen;
    out.push_back(e);
  }
  // Stable, so the resolver's order of preference survives within each family: v6a, v4a, v6b, v4b
  // becomes v4a, v4b, v6a, v6b.
  std::stable_partition(out.begin(), out.end(), [](const Endpoint& e) { return e.family() == AF_INET; });
  return out;
}

// A bounded lookup outlives its caller when it times out, so everything it touches is owned here and
// freed only once glibc says the lookup is over (a timed-out lookup that cannot be cancelled is leaked:
// it happens at most once per fallback and is a few hundred bytes).
struct AsyncLookup {
  std::string host, service;
  addrinfo hints{};
  gaicb request{};
};
}  // namespace

std::vector<Endpoint> Resolve(const std::string& host, int port, SocketKind kind, std::string& error, int timeoutMs) {
  error.clear();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Fixing the socket type also keeps the resolver from listing an address once for each type.
  hints.ai_socktype = kind == SocketKind::Datagram ? SOCK_DGRAM : SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  const std::string service = std::to_string(port);

  // Numeric addresses never wait on the network.
  addrinfo numericHints = hints;
  numericHints.ai_flags |= AI_NUMERICHOST;
  addrinfo* list = nullptr;
  // A failure here only means that the host is not numeric; it is not reported, and the name
  // lookup below takes over.
  if (getaddrinfo(host.c_str(), service.c_str(), &numericHints, &list) == 0) {
    auto out = Collect(list);
    freeaddrinfo(list);
    return out;
  }

  if (timeoutMs < 0) {
    const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
      error = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
      return {};
    }
    auto out = Collect(list);
    freeaddrinfo(list);
    if (out.empty()) error = "cannot resolve " + host + ": no IPv4 or IPv6 address";
    return out;
  }

  // The request holds plain pointers, so they must point at the strings and hints inside this heap
  // object and not at the caller's arguments.
  auto* lookup = new AsyncLookup{host, service, hints, {}};
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->service.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* requests[] = {&lookup->request};
  if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) {
    delete lookup;
    error = "cannot resolve " + host + ": lookup could not start";
    return {};
  }
  timespec wait{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1'000'000L};
  const gaicb* waitList[] = {&lookup->request};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // gai_suspend can return early, for instance on a signal, so each round works out the time left
  // from the fixed deadline. Woken after 100 ms of 300, it waits 200 more.
  while (gai_error(&lookup->request) == EAI_INPROGRESS) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // 1.5 s left splits into 1 s and 500,000,000 ns; tv_nsec must stay below one billion.
    wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
    wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
    gai_suspend(waitList, 1, &wait);
  }
  int rc = gai_error(&lookup->request);
  if (rc == EAI_INPROGRESS) {
    if (gai_cancel(&lookup->request) != EAI_CANCELED) {
      error = "cannot resolve " + host + ": timed out";
      return {};  // still running in glibc's thread: `lookup` must stay valid
    }
    // EAI_CANCELED means glibc has dropped the request, so its memory can go.
    delete lookup;
    error = "cannot resolve " + host + ": timed out";
    return {};
  }
  std::vector<Endpoint> out;
  if (rc == 0) {
    out = Collect(lookup->request.ar_result);
    freeaddrinfo(lookup->request.ar_result);
    if (out.empty()) error = "cannot resolve " + host + ": no IPv4 or IPv6 address";
  } else {
    error = std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
  }
  delete lookup;
  return out;
}
