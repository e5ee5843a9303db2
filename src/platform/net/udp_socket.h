#pragma once
// UdpSocket: one datagram socket with send and receive time-outs. Not copyable; closes itself.
//   UdpSocket s;
//   if (!s.Open(AF_INET, 5000, 5000, error)) ...   // bound to any address, a free port
//   s.SendTo(bytes, server, error);
//   s.ReceiveFrom(buffer, from, error);            // false on time-out
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/endpoint.h"

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket() { Close(); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  UdpSocket(UdpSocket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

  // Opens a socket of `family` bound to the any-address and port `port` (0: the system picks one).
  bool Open(int family, int sendTimeoutMs, int receiveTimeoutMs, std::string& error, int port = 0,
            const std::string& bindAddress = "");
  void Close();
  bool isOpen() const { return fd_ >= 0; }
  // The address the socket is bound to (its port once Open chose one).
  Endpoint local() const;

  bool SendTo(const std::vector<uint8_t>& data, const Endpoint& to, std::string& error);
  // Waits for one datagram until the receive time-out; false (error "timed out") if none came.
  bool ReceiveFrom(std::vector<uint8_t>& data, Endpoint& from, std::string& error);
  // Waits at most `timeoutMs` for one datagram, regardless of the socket's time-out.
  bool ReceiveFrom(std::vector<uint8_t>& data, Endpoint& from, int timeoutMs, std::string& error);

 private:
  int fd_ = -1;
};
