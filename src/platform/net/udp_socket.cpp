/*
 * Sends and receives single datagrams on a bound socket. Open creates the socket, gives it kernel
 * time-outs and binds it, closing it again if the bind address cannot be resolved or bound; the
 * other calls work on that descriptor. One ReceiveFrom relies on the kernel time-out, while the
 * one with its own limit polls first and then hands over to it.
 */
#include "platform/net/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// 1500 ms becomes 1 s and 500,000 microseconds.
timeval ToTimeval(int ms) {
  return timeval{ms / 1000, static_cast<suseconds_t>(ms % 1000) * 1000};
}
// Reads errno at once, so it must run before Close or any other call that could change it.
std::string Errno(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}
}  // namespace

bool UdpSocket::Open(int family, int sendTimeoutMs, int receiveTimeoutMs, std::string& error, int port,
                     const std::string& bindAddress) {
  Close();
  fd_ = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    error = Errno("socket");
    return false;
  }
  const timeval snd = ToTimeval(sendTimeoutMs), rcv = ToTimeval(receiveTimeoutMs);
  // For both options a time-out of zero means no limit.
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd);
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv);
  Endpoint any;
  if (!bindAddress.empty()) {
    // Resolved without a time limit: a numeric address returns at once, but a host name can block.
    // The first address found is used.
    auto found = Resolve(bindAddress, port, SocketKind::Datagram, error);
    if (found.empty()) {
      Close();
      return false;
    }
    any = found.front();
  } else if (family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&any.addr);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_any;
    a->sin6_port = htons(static_cast<uint16_t>(port));
    any.length = sizeof(sockaddr_in6);
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&any.addr);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_ANY);
    a->sin_port = htons(static_cast<uint16_t>(port));
    any.length = sizeof(sockaddr_in);
  }
  if (bind(fd_, any.sa(), any.length) != 0) {
    error = Errno("bind");
    Close();
    return false;
  }
  return true;
}

void UdpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Endpoint UdpSocket::local() const {
  Endpoint e;
  // getsockname takes the room available here and replaces it with the real length. On failure a
  // fresh Endpoint is returned, so no half-set length leaks out.
  e.length = sizeof e.addr;
  if (fd_ < 0 || getsockname(fd_, e.sa(), &e.length) != 0) return Endpoint{};
  return e;
}

bool UdpSocket::SendTo(const std::vector<uint8_t>& data, const Endpoint& to, std::string& error) {
  const ssize_t n = sendto(fd_, data.data(), data.size(), MSG_NOSIGNAL, to.sa(), to.length);
  if (n < 0) {
    error = Errno("sendto");
    return false;
  }
  if (static_cast<size_t>(n) != data.size()) {
    error = "sendto: datagram cut short";
    return false;
  }
  return true;
}

bool UdpSocket::ReceiveFrom(std::vector<uint8_t>& data, Endpoint& from, std::string& error) {
  // Larger than a UDP datagram's 16-bit length can describe, so none is cut short; the buffer
  // shrinks to the received size afterwards.
  data.resize(65536);
  from = Endpoint{};
  from.length = sizeof from.addr;
  const ssize_t n = recvfrom(fd_, data.data(), data.size(), 0, from.sa(), &from.length);
  if (n < 0) {
    // An expired SO_RCVTIMEO shows up as EAGAIN, which is reported as a time-out and not as a
    // socket error.
    error = (errno == EAGAIN || errno == EWOULDBLOCK) ? "recvfrom: timed out" : Errno("recvfrom");
    data.clear();
    return false;
  }
  // A datagram may be empty: n is 0, `data` ends up empty and the result is still true.
  data.resize(static_cast<size_t>(n));
  return true;
}

bool UdpSocket::ReceiveFrom(std::vector<uint8_t>& data, Endpoint& from, int timeoutMs, std::string& error) {
  pollfd p{fd_, POLLIN, 0};
  int rc;
  do {
    // poll would wait for ever on a negative value, so that is turned into 0, a check without
    // waiting.
    rc = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  } while (rc < 0 && errno == EINTR);
  if (rc == 0) {
    error = "recvfrom: timed out";
    return false;
  }
  if (rc < 0) {
    error = Errno("poll");
    return false;
  }
  return ReceiveFrom(data, from, error);
}
