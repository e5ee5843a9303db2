#pragma once
// Runs a shell command line of the test's own (the binaries under test, with arguments the test made) and
// appends what it printed, stdout and stderr, to `output`. Returns its exit code, -1 when it did not exit.
#include <sys/wait.h>

#include <cstdio>
#include <string>

inline int RunCommand(const std::string& cmd, std::string& output) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
