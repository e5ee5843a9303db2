#pragma once
// Connection: one accepted TLS connection of the network front, non-blocking. It keeps what was read and what
// is left to write; the event loop decides what happens next (see event_loop.h).
#include <cstdint>
#include <memory>
#include <string>

#include "http_message.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

class Connection {
 public:
  enum class State { Handshake, Reading, Working, Writing };
  // What a step of TLS I/O came to: finished, waiting for the socket to be readable or writable, or over.
  enum class Io { Done, WantRead, WantWrite, Closed };

  Connection(int fd, SSL_CTX* ctx, uint64_t id, std::string address, std::string client, http::Limits limits);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Io Handshake();
  // Reads what TLS has now into `in` (at most `maxBytes` more); Done when nothing more is there now.
  Io Read(size_t maxBytes);
  // Writes `out` from where the last write stopped; Done when all is out.
  Io Write();
  void Queue(std::string bytes);
  // A polite end: close_notify without waiting for the peer's.
  void Shutdown();
  bool ok() const { return ssl_ != nullptr; }

  const int fd;
  const uint64_t id;
  const std::string address, client;  // as logged, and as counted for limits
  State state = State::Handshake;
  int64_t deadlineMs = 0;        // when this state has taken too long (steady clock)
  bool requestStarted = false;   // a byte of the next request has arrived
  bool headSeen = false;         // its head has arrived
  bool closeAfterWrite = false;  // the answer being written is the last
  bool peerDone = false;         // the client ended its side after what is in `in`
  uint32_t watching = 0;         // the epoll events asked for
  std::string in;
  http::RequestParser parser;
  // The request at a worker, for its log line.
  std::string method;
  std::string_view pathClass;
  int64_t startedUs = 0;

 private:
  Io Result(int ret);
  SSL* ssl_ = nullptr;
  std::string out_;
  size_t written_ = 0;
};
