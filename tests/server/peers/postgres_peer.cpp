/*
 * Drives a private PostgreSQL through the shell: the constructor makes a folder, runs initdb and
 * calls Start, and the first step that fails leaves its reason in unavailable_. Stop and Start
 * reuse the same folder and port, so URLs handed out earlier stay valid across a restart. started_
 * tells the destructor whether a server still has to be stopped before the folder is removed.
 */
#include "server/peers/postgres_peer.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
const char* kBin = "/usr/lib/postgresql/15/bin/";

// Binding with port 0 lets the kernel choose, and getsockname reads the choice back.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}
}  // namespace

PostgresPeer::PostgresPeer() {
  if (!std::filesystem::exists(std::string(kBin) + "initdb")) {
    unavailable_ = "PostgreSQL 15 is not installed (scripts/setup installs postgresql-15)";
    return;
  }
  char tmpl[] = "/tmp/pondrel-pg-XXXXXX";
  if (!mkdtemp(tmpl)) {
    unavailable_ = "no temporary folder";
    return;
  }
  dir_ = tmpl;
  if (::geteuid() == 0) {
    runAs_ = "runuser -u postgres -- ";
    if (Shell("id postgres") != 0) {
      unavailable_ = "running as root and there is no postgres user to run PostgreSQL as";
      return;
    }
    // mkdtemp creates the folder for its owner alone, here root, so initdb running as postgres
    // could not write to it without this.
    Shell("chown postgres '" + dir_ + "'");
  }
  port_ = FreePort();
  const std::string data = dir_ + "/data";
  if (Shell(runAs_ + kBin + "initdb -A trust -U postgres -D '" + data + "'") != 0) {
    unavailable_ = "initdb failed in " + dir_;
    return;
  }
  if (!Start()) unavailable_ = "pg_ctl could not start PostgreSQL (see " + dir_ + "/log)";
}

bool PostgresPeer::Start() {
  // The Unix socket goes into the peer's own folder, and fsync is off because the data need not
  // survive a crash.
  const std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
                              " -c unix_socket_directories='" + dir_ + "' -c fsync=off";
  started_ = Shell(runAs_ + kBin + "pg_ctl -w -t 30 -D '" + dir_ + "/data' -l '" + dir_ + "/log' -o \"" + options +
                   "\" start") == 0;
  return started_;
}

bool PostgresPeer::Stop() {
  if (!started_) return false;
  // Cleared first, so a second Stop returns false and the destructor does not stop the server
  // again.
  started_ = false;
  return Shell(runAs_ + kBin + "pg_ctl -w -m immediate -D '" + dir_ + "/data' stop") == 0;
}

std::string PostgresPeer::NewDatabase() {
  const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
  PGconn* c = PQconnectdb(Url().c_str());
  PQclear(PQexec(c, ("CREATE DATABASE " + name).c_str()));
  PQfinish(c);
  const std::string url = Url();
  // Keeps the URL up to its last slash and puts the new name in place of "postgres", giving for
  // example a path of /t4711_1 for process 4711.
  return url.substr(0, url.rfind('/') + 1) + name;
}

PostgresPeer::~PostgresPeer() {
  if (started_) Shell(runAs_ + kBin + "pg_ctl -w -m immediate -D '" + dir_ + "/data' stop");
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::string PostgresPeer::Url() const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
}
