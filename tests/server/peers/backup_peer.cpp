/*
 * Builds the server in stages: certificates, configuration, store, start. server_ is set only once
 * Start has succeeded, so a failure at any stage leaves ok() false.
 */
#include "server/peers/backup_peer.h"

BackupPeer::BackupPeer(const std::string& db, void (*tune)(BackupServerConfig&)) {
  if (!TestTls::Make(dir_.path(), tls_, error_)) return;
  BackupServerConfig config;
  config.port = 0;
  config.certFile = tls_.certFile;
  config.keyFile = tls_.keyFile;
  config.apiKey = API_KEY;
  config.quiet = true;
  config.threads = 8;
  // Runs after the defaults are set, so a test can override each of them.
  if (tune) tune(config);
  try {
    auto server =
        std::make_unique<BackupServer>(config, OpenBackupStore(db.empty() ? "sqlite:" + dir_.File("b.db") : db));
    if (!server->Start(error_)) return;
    server_ = std::move(server);
  } catch (const std::exception& e) {
    error_ = e.what();
  }
}

BackupPeer::~BackupPeer() {
  if (server_) server_->Stop();
}
