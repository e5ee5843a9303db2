#pragma once
// ServerProcess: the built pondrel-backup-server run as a child process on a free loopback port, its stderr
// (the log) in a file, stopped with SIGTERM when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

class ServerProcess {
 public:
  // Starts `binary` with `args`; ok() once it printed "listening on 127.0.0.1:PORT".
  ServerProcess(const std::string& binary, const std::vector<std::string>& args, const std::string& logFile);
  ~ServerProcess();
  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
  bool Signal(int signal);
  // Waits (at most `seconds`) for the exit; its exit code, -1 when it did not exit normally in time.
  int Wait(double seconds = 20);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};
