#pragma once
// EventLoop: the network front. One thread, one epoll set, many connections: it accepts, runs the TLS
// handshakes, reads each request whole (with time limits and size caps) and only then hands it to the worker
// pool, so idle, slow or flooding clients cost a little memory and never a worker. Answers are written back
// here, in order, one request at a time per connection (pipelined requests wait in the buffer).
//
// Connection life: Handshake -> Reading -> Working (at a worker) -> Writing -> Reading ... Each state has a
// deadline; a connection past it is closed (with a 408 when a request was under way).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "connection.h"
#include "http_message.h"

class BackupService;
class TlsContext;
class WorkerPool;

struct FrontLimits {
  int handshakeSeconds = 10;
  int headSeconds = 10;   // from a request's first byte to the end of its head
  int bodySeconds = 30;   // from the end of the head to the end of the body
  int idleSeconds = 30;   // a kept-alive connection waiting for its next request
  int writeSeconds = 30;  // an answer the client does not take
  int drainSeconds = 10;  // at a stop, for requests under way
  int maxConnections = 4096;
  int maxConnectionsPerClient = 64;
  size_t maxHeadBytes = 16 * 1024;
  size_t maxHeaders = 64;
};

// Open connections per client, shared by every loop of a server.
class ClientCounts {
 public:
  // False (and nothing counted) when the client or the whole server is at its cap.
  bool Add(const std::string& client, int perClient, int total);
  void Remove(const std::string& client);
  int total();

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, int> counts_;
  int total_ = 0;
};

class EventLoop {
 public:
  EventLoop(int listenFd, FrontLimits limits, TlsContext& tls, BackupService& service, WorkerPool& pool,
            ClientCounts& counts);
  ~EventLoop();
  // Serves until Drain has run its course.
  void Run();
  // From any thread: stop accepting, let requests under way finish (within drainSeconds), then end Run.
  void Drain();

 private:
  struct Completion {
    uint64_t id;
    http::Response response;
  };
  void Accept();
  void OnEvent(Connection& c, uint32_t events);
  void Advance(Connection& c);  // handshake, read, parse: as far as the connection can go now
  void Dispatch(Connection& c);
  void Finish(Completion& done);
  void Flush(Connection& c);
  void Respond(Connection& c, const http::Response& r, bool close);
  void Watch(Connection& c, uint32_t events);
  void Close(Connection& c);
  void Tick();
  void StartDrain();
  void Wake();

  const int listenFd_;
  int epoll_ = -1, wake_ = -1;
  FrontLimits limits_;
  http::Limits httpLimits_;
  TlsContext& tls_;
  BackupService& service_;
  WorkerPool& pool_;
  ClientCounts& counts_;
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
  std::vector<uint64_t> closing_;
  uint64_t nextId_ = 1;
  std::atomic<bool> drainAsked_{false}, wakePending_{false};
  bool draining_ = false, listenerResting_ = false;
  int64_t drainDeadlineMs_ = 0, lastTickMs_ = 0, lastRefusedLogMs_ = 0, lastTrimMs_ = 0;
  int refused_ = 0, closedSinceTrim_ = 0;
  int atWorkers_ = 0;
  std::mutex doneMutex_;
  std::vector<Completion> done_;
};
