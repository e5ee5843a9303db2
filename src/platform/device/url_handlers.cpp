/*
 * Decides whether the desktop can open an address by asking the system in turn. CanOpen first
 * searches PATH for xdg-open, then lets DefaultFor run xdg-mime as a child process and read its
 * answer through a pipe, and last looks for a browser. The caller blocks until that child has
 * ended.
 */
#include "platform/device/url_handlers.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

extern char** environ;

bool UrlHandlers::OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::string dir(dirs.substr(0, colon));
    // An empty entry is skipped: "/usr/bin::/bin" tries two folders, not the root.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return false;
}

std::string UrlHandlers::DefaultFor(const std::string& scheme) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
  const std::string handler = "x-scheme-handler/" + scheme;
  char* argv[] = {const_cast<char*>("xdg-mime"), const_cast<char*>("query"), const_cast<char*>("default"),
                  const_cast<char*>(handler.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "xdg-mime", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end before reading, or read would never see end of file and the
  // loop would hang.
  close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0 && text.size() < 4096;) text.append(buf, n);
    int status = 0;
    // Reaps the child so that it does not stay a zombie; a failed exit discards whatever it
    // printed.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text.clear();
  }
  close(out[0]);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool UrlHandlers::CanOpen(const std::string& url) {
  if (!OnPath("xdg-open")) return false;
  const size_t colon = url.find(':');
  // "mailto:x" has its colon at 6, so the scheme asked for is "mailto".
  if (colon != std::string::npos && !DefaultFor(url.substr(0, colon)).empty()) return true;
  if (const char* browser = std::getenv("BROWSER"); browser && *browser) return true;
  for (const char* b : {"x-www-browser", "www-browser", "firefox", "firefox-esr", "chromium", "google-chrome"})
    if (OnPath(b)) return true;
  return false;
}
