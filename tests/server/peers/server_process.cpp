/*
 * Forks and executes a server binary, then learns its port from the first line it prints. The
 * child's stdout goes to a pipe and its stderr is appended to the log file. If the expected line
 * does not come, port_ stays 0 and ok() is false.
 */
#include "server/peers/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

ServerProcess::ServerProcess(const std::string& binary, const std::vector<std::string>& args,
                             const std::string& logFile) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    const int err = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  ::close(out[1]);
  // The wait is at most 20 seconds for each byte, and a child that exits early ends the loop
  // through end of file.
  std::string line;
  char c;
  pollfd p{out[0], POLLIN, 0};
  while (::poll(&p, 1, 20000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  const std::string prefix = "listening on 127.0.0.1:";
  if (line.rfind(prefix, 0) == 0) port_ = std::stoi(line.substr(prefix.size()));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0 && Wait(0) == -1) {
    ::kill(pid_, SIGTERM);
    if (Wait(20) == -1) ::kill(pid_, SIGKILL), Wait(5);
  }
}

bool ServerProcess::Signal(int signal) {
  return pid_ > 0 && ::kill(pid_, signal) == 0;
}

int ServerProcess::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Once reaped, the pid may be reused by the system, so Signal and later Waits must not use
      // it.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
