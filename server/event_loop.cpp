/*
 * Serves many non-blocking TLS connections from one thread around epoll, handing whole requests to
 * a worker pool and writing the answers back. Run routes each event by its tag: the listener to
 * Accept, the wake eventfd to Finish, a connection's id to OnEvent, which goes on to Advance or
 * Flush according to the state. Workers reach back only through done_, under doneMutex_, and Wake;
 * connections_ and the loop's counters belong to its own thread and take no lock. Close destroys
 * the connection, so a reference to it must not be used after any call that may end there.
 */
#include "event_loop.h"

#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "backup_service.h"
#include "rate_limiter.h"
#include "server_log.h"
#include "tls_context.h"
#include "worker_pool.h"

namespace {
constexpr uint64_t kListenerTag = 0, kWakeTag = 1;
constexpr size_t kReadChunk = 64 * 1024;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
int64_t NowMs() {
  return NowUs() / 1000;
}
}  // namespace

bool ClientCounts::Add(const std::string& client, int perClient, int total) {
  std::lock_guard lock(mutex_);
  int& n = counts_[client];
  // With a per-client cap of 64, the 64th connection finds n at 63 and passes; the 65th finds 64
  // and is refused.
  if (n >= perClient || total_ >= total) {
    // counts_[client] has just made this entry; left at zero, such entries would pile up for
    // refused clients.
    if (n == 0) counts_.erase(client);
    return false;
  }
  ++n;
  ++total_;
  return true;
}

void ClientCounts::Remove(const std::string& client) {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(client);
  if (it == counts_.end()) return;
  if (--it->second == 0) counts_.erase(it);
  --total_;
}

int ClientCounts::total() {
  std::lock_guard lock(mutex_);
  return total_;
}

EventLoop::EventLoop(int listenFd, FrontLimits limits, TlsContext& tls, BackupService& service, WorkerPool& pool,
                     ClientCounts& counts)
    : listenFd_(listenFd), limits_(limits), tls_(tls), service_(service), pool_(pool), counts_(counts) {
  httpLimits_.maxHeadBytes = limits.maxHeadBytes;
  httpLimits_.maxHeaders = limits.maxHeaders;
  httpLimits_.maxBodyBytes = service.maxBodyBytes();
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLEXCLUSIVE;  // one loop wakes per new connection
  ev.data.u64 = kListenerTag;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, listenFd_, &ev);
  ev.events = EPOLLIN;
  ev.data.u64 = kWakeTag;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
  // Ids 0 and 1 would collide with the listener and wake tags.
  nextId_ = 2;
}

EventLoop::~EventLoop() {
  connections_.clear();
  ::close(wake_);
  ::close(epoll_);
}

// The answer must be in done_ before this call: a caller that finds wakePending_ already set
// writes nothing and relies on the loop taking done_ after it clears the flag.
void EventLoop::Wake() {
  if (wakePending_.exchange(true)) return;  // one write wakes the loop for every answer queued until it looks
  const uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

// Writes whatever wakePending_ says, so the loop hears of the drain at once and not at the end of
// its wait.
void EventLoop::Drain() {
  drainAsked_.store(true);
  const uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void EventLoop::Run() {
  epoll_event events[256];
  for (;;) {
    // The 100 ms timeout keeps Tick running when nothing happens. On a failure such as EINTR n is
    // -1, so no event is handled but the checks below still run.
    const int n = epoll_wait(epoll_, events, 256, 100);
    for (int i = 0; i < n; ++i) {
      const uint64_t tag = events[i].data.u64;
      if (tag == kListenerTag) {
        if (!draining_) Accept();
      } else if (tag == kWakeTag) {
        uint64_t count;
        (void)!::read(wake_, &count, sizeof count);
        // Cleared before done_ is swapped: an answer pushed after the swap then finds the flag
        // down and wakes the loop again. The other way round, it could be left lying there.
        wakePending_.store(false);
        std::vector<Completion> done;
        {
          std::lock_guard lock(doneMutex_);
          done.swap(done_);
        }
        for (Completion& d : done) Finish(d);
      } else if (auto it = connections_.find(tag); it != connections_.end()) {
        // The lookup by id guards against an earlier event of this batch having closed the
        // connection; ids are not reused, as descriptor numbers are.
        OnEvent(*it->second, events[i].events);
      }
    }
    if (drainAsked_.load() && !draining_) StartDrain();
    const int64_t now = NowMs();
    if (now - lastTickMs_ >= 100) {
      lastTickMs_ = now;
      Tick();
    }
    if (draining_ && ((connections_.empty() && atWorkers_ == 0) || now > drainDeadlineMs_)) break;
  }
  while (!connections_.empty()) Close(*connections_.begin()->second);
}

void EventLoop::Accept() {
  // At most 64 in one go, so that a flood of newcomers does not hold up established connections;
  // the level-triggered listener reports the rest at the next wait.
  for (int i = 0; i < 64; ++i) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors: the pending connection would wake the loop at once again, so the listener rests
      // until the next tick instead of spinning.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        epoll_ctl(epoll_, EPOLL_CTL_DEL, listenFd_, nullptr);
        listenerResting_ = true;
        ++refused_;
      }
      return;  // EAGAIN: another loop took it
    }
    const sockaddr* a = reinterpret_cast<const sockaddr*>(&peer);
    std::string client = ClientOfAddress(a);
    // Counted before any TLS work is spent on the client. From here on every way out has to give
    // the count back, as the !ok() branch and Close do.
    if (!counts_.Add(client, limits_.maxConnectionsPerClient, limits_.maxConnections)) {
      ::close(fd);
      ++refused_;
      continue;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // answers are small: never wait for an ack
    // Holding the shared_ptr keeps the context alive while the Connection is built from it.
    const std::shared_ptr<SSL_CTX> ctx = tls_.current();
    const uint64_t id = nextId_++;
    auto c = std::make_unique<Connection>(fd, ctx.get(), id, AddressText(a), client, httpLimits_);
    if (!c->ok()) {
      counts_.Remove(client);
      continue;
    }
    c->deadlineMs = NowMs() + limits_.handshakeSeconds * 1000;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = id;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    c->watching = EPOLLIN;
    connections_.emplace(id, std::move(c));
  }
}

void EventLoop::Watch(Connection& c, uint32_t events) {
  if (c.watching == events) return;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = c.id;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
  c.watching = events;
}

// Erasing the map entry destroys c, so the steps that need its descriptor and client name come
// first.
void EventLoop::Close(Connection& c) {
  epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  counts_.Remove(c.client);
  ++closedSinceTrim_;
  connections_.erase(c.id);
}

void EventLoop::OnEvent(Connection& c, uint32_t events) {
  // epoll reports EPOLLERR and EPOLLHUP even for an empty event mask, so a lost client is noticed
  // while its request is at a worker. In the other states a hang-up goes on to the I/O step, which
  // may still find bytes to read.
  if ((events & EPOLLERR) || ((events & EPOLLHUP) && c.state == Connection::State::Working)) return Close(c);
  switch (c.state) {
    case Connection::State::Handshake:
    case Connection::State::Reading: return Advance(c);
    case Connection::State::Writing: return Flush(c);
    case Connection::State::Working: return;
  }
}

void EventLoop::Advance(Connection& c) {
  if (c.state == Connection::State::Handshake) {
    switch (c.Handshake()) {
      case Connection::Io::Done:
        c.state = Connection::State::Reading;
        c.deadlineMs = NowMs() + limits_.idleSeconds * 1000;
        break;
      case Connection::Io::WantRead: return Watch(c, EPOLLIN);
      case Connection::Io::WantWrite: return Watch(c, EPOLLOUT);
      case Connection::Io::Closed: return Close(c);
    }
  }
  // Parsing comes before reading because a pipelined request may already lie whole in `in`.
  // Reading repeats until nothing new comes, since bytes TLS has already taken off the socket
  // raise no further event.
  for (;;) {
    const http::RequestParser::Status status = c.parser.Parse(c.in);
    // The deadline is set at the first byte and not moved by later ones, so a client that drips
    // its head gets headSeconds in all, not per byte.
    if (!c.requestStarted && !c.in.empty()) {
      c.requestStarted = true;
      c.deadlineMs = NowMs() + limits_.headSeconds * 1000;
    }
    if (c.parser.headDone() && !c.headSeen) {
      c.headSeen = c.requestStarted = true;
      c.deadlineMs = NowMs() + limits_.bodySeconds * 1000;
    }
    if (status == http::RequestParser::Status::Complete) return Dispatch(c);
    if (status == http::RequestParser::Status::Failed) return Respond(c, c.parser.error(), true);
    if (c.parser.TakeContinue()) {
      // Written by hand, as Serialize would add a Content-Length and a Connection header, which an
      // interim answer does not carry.
      c.Queue("HTTP/1.1 100 Continue\r\n\r\n");
      if (c.Write() == Connection::Io::Closed) return Close(c);
    }
    if (c.peerDone) return Close(c);  // it said all it will and that was no whole request
    const size_t before = c.in.size();
    const Connection::Io io = c.Read(kReadChunk);
    if (io == Connection::Io::Closed) {
      if (c.in.size() == before) return Close(c);
      c.peerDone = true;  // a request followed by the end: answer it, then close
      continue;
    }
    // TLS may have to send something of its own before it can read on, so either event resumes the
    // work.
    if (io == Connection::Io::WantWrite) return Watch(c, EPOLLIN | EPOLLOUT);
    if (c.in.size() == before) return Watch(c, EPOLLIN);
  }
}

void EventLoop::Dispatch(Connection& c) {
  http::Request request = std::move(c.parser.request());
  if (c.in.capacity() > kReadChunk && c.in.size() < kReadChunk) c.in.shrink_to_fit();  // an upload's room goes back
  c.state = Connection::State::Working;
  c.closeAfterWrite = !request.keepAlive || draining_;
  c.method = request.method;
  c.pathClass = BackupService::PathClass(request.path);
  c.startedUs = NowUs();
  Watch(c, 0);
  ++atWorkers_;
  // The task takes the id and its own copies, not a reference to c, because the connection may be
  // closed while the worker is busy.
  pool_.Submit([this, id = c.id, request = std::move(request), client = c.client] {
    Completion done{id, service_.Handle(request, client)};
    {
      std::lock_guard lock(doneMutex_);
      done_.push_back(std::move(done));
    }
    Wake();
  });
}

void EventLoop::Finish(Completion& done) {
  // Comes before the lookup: the task is over even if its connection is gone, and a drain waits
  // for this count to reach zero.
  --atWorkers_;
  auto it = connections_.find(done.id);
  if (it == connections_.end()) return;  // the client went away meanwhile
  Connection& c = *it->second;
  // Logged before Respond, which may destroy c. The time runs from Dispatch, so waiting in the
  // pool counts too: 2500 microseconds are logged as 2.50.
  if (!server_log::RequestsQuiet()) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.2f", double(NowUs() - c.startedUs) / 1000.0);
    const std::string status = std::to_string(done.response.status);
    server_log::Write(
        server_log::Level::Info, "request",
        {{"method", c.method}, {"path", c.pathClass}, {"status", status}, {"ms", ms}, {"client", c.address}});
  }
  Respond(c, done.response, c.closeAfterWrite);
}

void EventLoop::Respond(Connection& c, const http::Response& r, bool close) {
  c.closeAfterWrite = close || draining_;
  // r may be the parser's own error inside c, so it is turned into bytes before Flush can close
  // the connection.
  c.Queue(http::Serialize(r, !c.closeAfterWrite));
  c.state = Connection::State::Writing;
  c.deadlineMs = NowMs() + limits_.writeSeconds * 1000;
  Flush(c);
}

void EventLoop::Flush(Connection& c) {
  switch (c.Write()) {
    case Connection::Io::WantWrite: return Watch(c, EPOLLOUT);
    case Connection::Io::WantRead: return Watch(c, EPOLLIN);
    case Connection::Io::Closed: return Close(c);
    case Connection::Io::Done: break;
  }
  if (c.closeAfterWrite) {
    c.Shutdown();
    return Close(c);
  }
  c.parser.Next();
  c.requestStarted = c.headSeen = false;
  c.state = Connection::State::Reading;
  c.deadlineMs = NowMs() + limits_.idleSeconds * 1000;
  // This does not nest deeper with each pipelined request: Dispatch returns once the pool has the
  // task, and a failed parse ends in a close.
  Advance(c);  // a pipelined request may be waiting in the buffer already
}

void EventLoop::Tick() {
  const int64_t now = NowMs();
  if (listenerResting_ && !draining_) {
    listenerResting_ = false;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLEXCLUSIVE;
    ev.data.u64 = kListenerTag;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, listenFd_, &ev);
  }
  // Close erases from connections_, so the late ones are gathered first and closed outside the
  // iteration.
  std::vector<Connection*> late;
  for (auto& [id, c] : connections_)
    if (c->state != Connection::State::Working && now > c->deadlineMs) late.push_back(c.get());
  for (Connection* c : late) {
    // Before a request has begun there is nothing to answer, and in Writing a 408 would land in
    // the middle of another answer.
    if (c->state == Connection::State::Reading && c->requestStarted) {
      c->Queue(http::Serialize(http::Text(408, "The request took too long"), false));
      c->Write();  // one try: the client is slow already
    }
    Close(*c);
  }
  // At most one line in ten seconds: 500 refusals in that time are logged as a single count of
  // 500.
  if (refused_ > 0 && now - lastRefusedLogMs_ >= 10000) {
    lastRefusedLogMs_ = now;
    server_log::Write(server_log::Level::Warning, "connections refused",
                      {{"count", std::to_string(refused_)}, {"reason", "per-client or total cap, or no descriptor"}});
    refused_ = 0;
  }
  // After a burst of connections the heap is handed back to the system, not kept at its high-water mark.
  if (closedSinceTrim_ > 0 && now - lastTrimMs_ >= 1000) {
    closedSinceTrim_ = 0;
    lastTrimMs_ = now;
    malloc_trim(0);
  }
}

void EventLoop::StartDrain() {
  draining_ = true;
  drainDeadlineMs_ = NowMs() + limits_.drainSeconds * 1000;
  if (!listenerResting_) epoll_ctl(epoll_, EPOLL_CTL_DEL, listenFd_, nullptr);
  std::vector<Connection*> idle;
  for (auto& [id, c] : connections_) {
    // Nothing is owed to these, so they close now. The others finish their request, and the flag
    // also ends those whose answer already went out marked keep-alive.
    if (c->state == Connection::State::Handshake || (c->state == Connection::State::Reading && !c->requestStarted))
      idle.push_back(c.get());
    else
      c->closeAfterWrite = true;
  }
  for (Connection* c : idle) Close(*c);
}
