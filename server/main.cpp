// pondrel-backup-server: the game's transfer-code endpoint and cloud script, over HTTPS.
// Exit codes: 0 after a stop by SIGTERM or SIGINT, 1 when it cannot start (address in use, certificate,
// database), 2 for a usage error.
#include <pthread.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include "backup_server.h"
#include "server_log.h"

namespace {
constexpr int kUsage = 2, kCannotStart = 1;

// HOST:PORT or [IPv6]:PORT.
bool SplitListen(const std::string& listen, std::string& host, int& port) {
  // The last colon separates the port, since an IPv6 host has colons of its own. "[::1]:8443"
  // gives the host "[::1]", brackets kept, and port 8443; "::1:8443" is refused below for want of
  // brackets.
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size()) return false;
  host = listen.substr(0, colon);
  if (host.find(':') != std::string::npos && (host.front() != '[' || host.back() != ']')) return false;
  const std::string digits = listen.substr(colon + 1);
  // With digits only, and five at most, std::stoi can neither throw nor overflow; 99999 gets this
  // far and fails the range check.
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(digits);
  return port <= 65535;
}

int UsageError(const std::string& what) {
  std::fprintf(stderr, "pondrel-backup-server: %s\nRun with --help for the options.\n", what.c_str());
  return kUsage;
}
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"pondrel-backup-server: transfer codes and cloud backups for Pondrel, over HTTPS"};
  cli.set_version_flag("--version", std::string("pondrel-backup-server ") + PONDREL_VERSION_STRING);
  BackupServerConfig config;
  std::string listen = "127.0.0.1:8443", db = "sqlite:pondrel-backups.db";
  double expireDays = 365;
  cli.add_option("--listen", listen, "HOST:PORT or [IPv6]:PORT to serve on (PORT 0: any free port)")
      ->capture_default_str();
  cli.add_option("--tls-cert", config.certFile, "PEM certificate chain (required)");
  cli.add_option("--tls-key", config.keyFile, "PEM private key (required)");
  cli.add_option("--api-key-file", config.apiKeyFile, "file holding the cloud script's API key (required)");
  cli.add_option("--db", db, "sqlite:PATH or postgresql://...")->capture_default_str();
  cli.add_option("--expire-days", expireDays, "delete backups not written for this many days")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  // The upper bound is 64 MiB, 67108864 bytes.
  cli.add_option("--max-upload-bytes", config.maxUploadBytes, "largest file taken")
      ->capture_default_str()
      ->check(CLI::Range(size_t(1), size_t(64) << 20));
  cli.add_option("--codes-per-hour", config.codesPerWindow, "code requests per client per hour")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  cli.add_option("--misses-per-hour", config.missesPerWindow, "downloads of unknown codes per client per hour")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  // The default depends on the database, so the help text spells it out. Zero is out of range: the
  // default is had by leaving the option away.
  cli.add_option("--threads", config.threads,
                 "worker threads for requests, the database work (default: 4 on SQLite, 16 on PostgreSQL)")
      ->check(CLI::Range(1, 1024));
  cli.add_option("--io-threads", config.ioThreads,
                 "network threads: connections, TLS (default: half the processors, 2 to 8)")
      ->check(CLI::Range(1, 64));
  cli.add_option("--max-connections", config.front.maxConnections, "open connections in all")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  cli.add_option("--max-connections-per-client", config.front.maxConnectionsPerClient,
                 "open connections per client (an IPv4 address or an IPv6 /64)")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  cli.add_flag("--quiet", config.quiet, "no request log lines (events are still logged)")->capture_default_str();
  // Help and version are ParseErrors as well in CLI11, so their handlers must come first;
  // otherwise --help would end as a usage error with code 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  // The pairs hold pointers, so the strings are not copied, and an option given with an empty
  // value is refused like a missing one.
  for (const auto& [value, name] : {std::pair{&config.certFile, "--tls-cert"}, std::pair{&config.keyFile, "--tls-key"},
                                    std::pair{&config.apiKeyFile, "--api-key-file"}})
    if (value->empty()) return UsageError(std::string(name) + " is required");
  if (!SplitListen(listen, config.host, config.port))
    return UsageError("--listen must be HOST:PORT or [IPv6]:PORT, not " + listen);
  // Fractions of a day count: 0.5 becomes 43200 seconds. What is left below a second is cut off.
  config.expireSeconds = int64_t(expireDays * 86400);

  std::string error;
  // Read before the store is opened, so a bad key file stops the start without the database being
  // touched.
  if (!BackupServer::ReadApiKey(config.apiKeyFile, config.apiKey, error)) {
    server_log::Write(server_log::Level::Error, "cannot start", {{"error", error}});
    return kCannotStart;
  }
  std::unique_ptr<BackupStore> store;
  try {
    store = OpenBackupStore(db);
  } catch (const StoreError& e) {
    server_log::Write(server_log::Level::Error, "cannot start", {{"error", e.what()}});
    return kCannotStart;
  }
  // The signals are blocked in every thread and taken by sigwait below, so no handler runs anywhere.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  // Has to come before the server starts its threads, because a new thread inherits the mask of
  // the one that creates it. A signal that arrives during the start stays pending until sigwait
  // takes it.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  BackupServer server(config, std::move(store));
  if (!server.Start(error)) {
    server_log::Write(server_log::Level::Error, "cannot start", {{"error", error}});
    return kCannotStart;
  }
  // The port comes from the server, not from config, as with PORT 0 the system picks it during
  // Start.
  const std::string where = config.host + ":" + std::to_string(server.port());
  server_log::Write(server_log::Level::Info, "listening",
                    {{"address", where}, {"db", db.rfind("sqlite:", 0) == 0 ? "sqlite" : "postgresql"}});
  std::fprintf(stdout, "listening on %s\n", where.c_str());
  // Stdout is fully buffered when it goes to a pipe, so without the flush a program waiting for
  // this line might not see it while the server runs.
  std::fflush(stdout);
  for (;;) {
    int signal = 0;
    sigwait(&signals, &signal);
    // SIGHUP reloads and waits again, while SIGINT and SIGTERM leave the loop. This runs in the
    // main thread as ordinary code, so Reload and Stop are not bound by the limits of a signal
    // handler.
    if (signal != SIGHUP) break;
    server.Reload();
  }
  server_log::Write(server_log::Level::Info, "stopping");
  server.Stop();
  server_log::Write(server_log::Level::Info, "stopped");
  return 0;
}
