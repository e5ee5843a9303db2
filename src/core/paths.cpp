/*
 * Picks the data folder from the environment and creates folders on request.
 */
#include "core/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string Paths::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/pondrel";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : ".") + "/.local/share/pondrel";
}

bool Paths::EnsureDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // create_directories returns false for an existing folder, so the error code and is_directory
  // decide.
  return !ec && std::filesystem::is_directory(dir, ec);
}
