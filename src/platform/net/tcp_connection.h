#pragma once
// TcpConnection: a client stream with a bounded connect and bounded reads. Not copyable; closes itself.
//   TcpConnection c;
//   if (c.Connect(endpoint, 300, error)) c.ReadToEnd(text, 300, 4096, error);
#include <string>

#include "platform/net/endpoint.h"

class TcpConnection {
 public:
  TcpConnection() = default;
  ~TcpConnection() { Close(); }
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Waits at most `timeoutMs` for the connection. False on refusal, time-out or any socket error.
  bool Connect(const Endpoint& to, int timeoutMs, std::string& error);
  // Reads until the peer closes, `maxBytes` have come, or `timeoutMs` have passed in all (so a peer that
  // trickles bytes cannot hold the caller longer). True only if the peer closed the stream in time; `out`
  // holds what came either way.
  bool ReadToEnd(std::string& out, int timeoutMs, size_t maxBytes, std::string& error);
  bool Send(const std::string& data, std::string& error);
  void Close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
