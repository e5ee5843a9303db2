/*
 * Runs the backup service over TLS, from start-up to an orderly stop. Start checks the
 * configuration, takes the port and then builds the service, the worker pool, the network loops
 * and a thread that expires old backups. All loops are given the same listening socket, TLS state,
 * service and pool, so Stop ends the loop threads first, then the workers, and only then destroys
 * the loops and closes the socket. Reload reads the certificate and the API key again without
 * touching the threads.
 */
#include "backup_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server_log.h"

namespace {
// Wall-clock seconds since the Unix epoch. Unlike a steady clock, they still compare correctly
// with times stored before a restart.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

BackupServer::BackupServer(BackupServerConfig config, std::unique_ptr<BackupStore> store)
    : config_(std::move(config)), store_(std::move(store)) {}

// Stop joins the threads; destroying a std::thread that is still joinable would end the process.
// After an explicit Stop this does nothing.
BackupServer::~BackupServer() {
  Stop();
}

// Only trailing blanks and line ends are cut, so "abc\n" gives "abc", and a file of nothing else
// counts as empty. On failure key is left as it was.
bool BackupServer::ReadApiKey(const std::string& path, std::string& key, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = "cannot read the API key file " + path;
    return false;
  }
  std::stringstream s;
  s << f.rdbuf();
  std::string k = s.str();
  while (!k.empty() && (k.back() == '\n' || k.back() == '\r' || k.back() == ' ' || k.back() == '\t')) k.pop_back();
  if (k.empty()) {
    error = "the API key file " + path + " is empty";
    return false;
  }
  key = std::move(k);
  return true;
}

// A StoreError is logged and goes no further, because this also runs on the sweeper thread, where
// an escaping exception would end the process. The next round tries again.
void BackupServer::ExpireNow() {
  try {
    const int64_t gone = store_->Expire(Now() - config_.expireSeconds);
    store_->ForgetEvents(Now() - config_.limitWindowSeconds);
    if (gone > 0) server_log::Write(server_log::Level::Info, "expired", {{"backups", std::to_string(gone)}});
  } catch (const StoreError& e) {
    server_log::Write(server_log::Level::Error, "expiry failed", {{"error", e.what()}});
  }
}

bool BackupServer::Bind(std::string& error) {
  const std::string where = config_.host + ":" + std::to_string(config_.port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  // getaddrinfo takes an IPv6 address without brackets, so "[::1]" becomes "::1", while messages
  // keep the bracketed form. The size check keeps size() - 2 from wrapping around for a lone "[".
  const std::string host = config_.host.size() > 1 && config_.host.front() == '['
                               ? config_.host.substr(1, config_.host.size() - 2)
                               : config_.host;
  if (const int rc = getaddrinfo(host.c_str(), std::to_string(config_.port).c_str(), &hints, &found); rc != 0) {
    error = "cannot listen on " + where + ": " + gai_strerror(rc);
    return false;
  }
  // Non-blocking, so an accept that finds no connection waiting returns at once; several loops
  // share this descriptor.
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // SO_REUSEADDR only lets a restart bind past connections in TIME_WAIT; unlike SO_REUSEPORT it never lets a
  // second server listen on the same address.
  const int one = 1;
  if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (fd < 0 || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    // Saved first, since freeaddrinfo and close may overwrite errno before the message is made.
    const int e = errno;
    freeaddrinfo(found);
    if (fd >= 0) ::close(fd);
    error = "cannot listen on " + where + ": " +
            (e == EADDRINUSE ? std::string("address in use (is another server running on it?)") : std::strerror(e));
    return false;
  }
  freeaddrinfo(found);
  // Asks the socket for its port, because with a configured port of 0 the system picks one.
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  listenFd_ = fd;
  return true;
}

// Every check that can return false comes before the first thread is started. A key already in the
// configuration wins over the key file here.
bool BackupServer::Start(std::string& error) {
  if (config_.apiKey.empty() && !config_.apiKeyFile.empty() && !ReadApiKey(config_.apiKeyFile, config_.apiKey, error))
    return false;
  if (config_.apiKey.empty()) {
    error = "no API key: give --api-key-file";
    return false;
  }
  if (config_.threads == 0) config_.threads = store_->PreferredWorkers();
  // Half the hardware threads, kept within 2 to 8: 12 give 6, 32 give 8, and 0, which means
  // unknown, gives 2.
  if (config_.ioThreads == 0) config_.ioThreads = std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 8);
  if (config_.threads < 1 || config_.ioThreads < 1) {
    error = "at least one worker and one network thread are needed";
    return false;
  }
  if (!tls_.Load(config_.certFile, config_.keyFile, error)) return false;
  if (!Bind(error)) return false;
  std::signal(SIGPIPE, SIG_IGN);  // a peer that hangs up mid-write is an error code, not the end of the server
  // Room for every connection allowed: the soft limit on descriptors is often 1024. Where it may not be
  // raised (a sandbox), what there is serves.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    const rlim_t want = rlim_t(config_.front.maxConnections) + 256;
    if (files.rlim_cur < want) {
      files.rlim_cur = std::min(want, files.rlim_max);
      setrlimit(RLIMIT_NOFILE, &files);
    }
  }
  server_log::SetRequestsQuiet(config_.quiet);
  ServiceLimits limits;
  limits.maxUploadBytes = config_.maxUploadBytes;
  limits.codesPerWindow = config_.codesPerWindow;
  limits.missesPerWindow = config_.missesPerWindow;
  limits.windowSeconds = config_.limitWindowSeconds;
  service_ = std::make_unique<BackupService>(limits, *store_, config_.apiKey);
  pool_ = std::make_unique<WorkerPool>(config_.threads);
  for (int i = 0; i < config_.ioThreads; ++i)
    loops_.push_back(std::make_unique<EventLoop>(listenFd_, config_.front, tls_, *service_, *pool_, counts_));
  // Started only after all loops are built, so loops_ no longer grows while they run. Each thread
  // holds a plain pointer, valid because Stop joins the threads before it clears loops_.
  for (auto& loop : loops_) loopThreads_.emplace_back([l = loop.get()] { l->Run(); });
  // Done once here because the sweeper waits ten minutes before its first round.
  ExpireNow();
  sweeper_ = std::thread([this] {
    std::unique_lock lock(sweepMutex_);
    // wait_for returns false on a timeout, which starts a round, and true once stopping_ is set,
    // which ends the thread. The lock is released during the round so that Stop need not wait for
    // the store to set the flag.
    while (!sweepWake_.wait_for(lock, std::chrono::minutes(10), [this] { return stopping_; })) {
      lock.unlock();
      ExpireNow();
      lock.lock();
    }
  });
  return true;
}

// The two parts are independent: a bad certificate does not keep a new API key from being taken
// up. The result is true only if neither failed.
bool BackupServer::Reload() {
  bool ok = true;
  std::string error;
  if (tls_.Load(config_.certFile, config_.keyFile, error)) {
    server_log::Write(server_log::Level::Info, "reloaded", {{"what", "certificate and key"}});
  } else {
    ok = false;
    server_log::Write(server_log::Level::Error, "reload failed",
                      {{"what", "certificate and key"}, {"error", error}, {"kept", "the previous ones"}});
  }
  if (!config_.apiKeyFile.empty()) {
    std::string key;
    if (ReadApiKey(config_.apiKeyFile, key, error)) {
      if (service_) service_->SetApiKey(std::move(key));
      server_log::Write(server_log::Level::Info, "reloaded", {{"what", "API key"}});
    } else {
      ok = false;
      server_log::Write(server_log::Level::Error, "reload failed",
                        {{"what", "API key"}, {"error", error}, {"kept", "the previous one"}});
    }
  }
  return ok;
}

void BackupServer::Stop() {
  {
    // The flag changes under the sweeper's mutex, so the change cannot fall between its check and
    // its sleep and leave the wake-up unheard.
    std::lock_guard lock(sweepMutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  sweepWake_.notify_all();
  // All loops are told to drain before any is joined, so they wind down side by side.
  for (auto& loop : loops_) loop->Drain();
  for (auto& t : loopThreads_) t.join();
  if (pool_) pool_->Stop();  // the requests still at workers finish; their answers go nowhere
  if (sweeper_.joinable()) sweeper_.join();
  loops_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
}
