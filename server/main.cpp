// pondrel-backup-server: the game's transfer-code endpoint and cloud script, over HTTPS.
#include <pthread.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "backup_server.h"

namespace {
bool ReadKey(const std::string& path, std::string& key, std::string& error) {
  std::ifstream f(path);
  if (!f) {
    error = "cannot read the API key file " + path;
    return false;
  }
  std::stringstream s;
  s << f.rdbuf();
  key = s.str();
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ')) key.pop_back();
  if (key.empty()) {
    error = "the API key file " + path + " is empty";
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"pondrel-backup-server: transfer codes and cloud backups for Pondrel"};
  BackupServerConfig config;
  std::string listen = "127.0.0.1:8443", keyFile, db = "sqlite:pondrel-backups.db";
  double expireDays = 365;
  cli.add_option("--listen", listen, "HOST:PORT to serve on (PORT 0: any free port)")->capture_default_str();
  cli.add_option("--tls-cert", config.certFile, "PEM certificate chain")->required();
  cli.add_option("--tls-key", config.keyFile, "PEM private key")->required();
  cli.add_option("--api-key-file", keyFile, "file holding the cloud script's API key")->required();
  cli.add_option("--db", db, "sqlite:PATH or postgresql://...")->capture_default_str();
  cli.add_option("--expire-days", expireDays, "delete backups not written for this many days")->capture_default_str();
  cli.add_option("--max-upload-bytes", config.maxUploadBytes, "largest file taken")->capture_default_str();
  cli.add_option("--codes-per-hour", config.codesPerWindow, "code requests per address per hour")
      ->capture_default_str();
  cli.add_option("--misses-per-hour", config.missesPerWindow, "downloads of unknown codes per address per hour")
      ->capture_default_str();
  cli.add_option("--threads", config.threads, "worker threads (one per open connection)")->capture_default_str();
  cli.add_flag("--quiet", config.quiet, "no request log");
  CLI11_PARSE(cli, argc, argv);

  const auto colon = listen.rfind(':');
  try {
    if (colon == std::string::npos) throw std::invalid_argument("no port");
    config.host = listen.substr(0, colon);
    config.port = std::stoi(listen.substr(colon + 1));
    if (config.port < 0 || config.port > 65535) throw std::out_of_range("port");
  } catch (const std::exception&) {
    std::fprintf(stderr, "--listen must be HOST:PORT\n");
    return 2;
  }
  config.expireSeconds = int64_t(expireDays * 86400);
  std::string error;
  if (!ReadKey(keyFile, config.apiKey, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<BackupStore> store;
  try {
    store = OpenBackupStore(db);
  } catch (const StoreError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // SIGINT and SIGTERM are blocked in every thread and taken by sigwait below, so no handler runs anywhere.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  BackupServer server(config, std::move(store));
  if (!server.Start(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::fprintf(stdout, "listening on %s:%d\n", config.host.c_str(), server.port());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "stopping\n");
  server.Stop();
  return 0;
}
