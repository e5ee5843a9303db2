#pragma once
// BackupServer: the backup service over HTTPS. It binds one listening socket (a second server on the same
// address is refused), runs the event-driven front (event_loop.h) on a few threads and the requests on a
// pool of workers, expires old backups every ten minutes, reloads its certificate and API key on request
// and drains requests under way when it stops. What it answers is backup_service.h's.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backup_service.h"
#include "backup_store.h"
#include "event_loop.h"
#include "tls_context.h"
#include "worker_pool.h"

struct BackupServerConfig {
  std::string host = "127.0.0.1";
  int port = 8443;  // 0: any free port (see BackupServer::port())
  std::string certFile, keyFile;
  std::string apiKey;      // used as given when set, else read from apiKeyFile
  std::string apiKeyFile;  // read again at every Reload
  size_t maxUploadBytes = 1 << 20;
  int codesPerWindow = 20;   // code requests per client per window
  int missesPerWindow = 30;  // downloads of unknown users or files per client per window
  int64_t limitWindowSeconds = 3600;
  int64_t expireSeconds = 365 * 86400;  // backups not written for this long are deleted
  int threads = 0;    // workers that run requests read whole; 0: the store's choice (4 on SQLite, 16 on PostgreSQL)
  int ioThreads = 0;  // event loops (connections, TLS, reading and writing); 0: half the processors, 2 to 8
  FrontLimits front;
  bool quiet = false;  // no request log lines
};

class BackupServer {
 public:
  BackupServer(BackupServerConfig config, std::unique_ptr<BackupStore> store);
  ~BackupServer();

  // Binds and serves on threads of its own. False with a reason when the address, the certificate or the key
  // fails ("cannot listen on 127.0.0.1:8443: address in use").
  bool Start(std::string& error);
  // Stops accepting, lets requests under way finish (within the front's drain time), then stops.
  void Stop();
  // Loads the certificate, key and API key files again; what fails to load keeps the old one and is logged.
  // False when anything failed.
  bool Reload();
  int port() const { return port_; }
  BackupStore& store() { return *store_; }
  // Deletes expired backups and forgotten limit counts now (also done every ten minutes while serving).
  void ExpireNow();

  // The API key in `path`, without trailing white space; false with a reason when unreadable or empty.
  static bool ReadApiKey(const std::string& path, std::string& key, std::string& error);

 private:
  bool Bind(std::string& error);

  BackupServerConfig config_;
  std::unique_ptr<BackupStore> store_;
  TlsContext tls_;
  std::unique_ptr<BackupService> service_;
  std::unique_ptr<WorkerPool> pool_;
  ClientCounts counts_;
  std::vector<std::unique_ptr<EventLoop>> loops_;
  std::vector<std::thread> loopThreads_;
  int listenFd_ = -1;
  int port_ = 0;
  std::thread sweeper_;
  std::mutex sweepMutex_;
  std::condition_variable sweepWake_;
  bool stopping_ = false;
};
