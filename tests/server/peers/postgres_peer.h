#pragma once
// A PostgreSQL server of the test's own: initdb and pg_ctl in a temporary folder on a free loopback port,
// run as the postgres user when the test runs as root (postgres refuses root). Stopped and removed with the
// object.
#include <string>

class PostgresPeer {
 public:
  PostgresPeer();
  ~PostgresPeer();
  PostgresPeer(const PostgresPeer&) = delete;
  PostgresPeer& operator=(const PostgresPeer&) = delete;

  // Empty when it runs; otherwise why not (the test skips with it).
  const std::string& unavailable() const { return unavailable_; }
  // A libpq URL for this server's "postgres" database.
  std::string Url() const;
  // Creates an empty database of its own and returns its URL.
  std::string NewDatabase();
  // Stops and starts the server again (the health check while it is down).
  bool Stop();
  bool Start();

 private:
  std::string dir_, unavailable_, runAs_;
  int port_ = 0, databases_ = 0;
  bool started_ = false;
};
