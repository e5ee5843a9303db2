#include "platform/notify/autostart_entry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

std::string AutostartEntry::DefaultFolder() {
  // Empty or relative means unset (XDG base directory rules).
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/autostart";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/autostart";
  return "";
}

std::string AutostartEntry::QuoteExecArgument(const std::string& arg) {
  // Inside double quotes the characters " ` $ \ are escaped with a backslash; % is doubled everywhere.
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    if (c == '\n' || c == '\r') continue;  // a line break would end the key
    out += c;
  }
  return out + "\"";
}

std::string AutostartEntry::Text(const std::string& program, const std::string& dataFolder) {
  // A value of a desktop file escapes its own backslashes once more.
  auto value = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '\\') out += '\\';
      out += c;
    }
    return out;
  };
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Pondrel reminder\n"
         "Comment=Shows the reminder your goldfish tank left for later\n"
         "Exec=" +
         value(QuoteExecArgument(program) + " --reminder-agent --data-dir " + QuoteExecArgument(dataFolder)) +
         "\n"
         "NoDisplay=true\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEntry::Install(const std::string& folder, const std::string& program, const std::string& dataFolder) {
  if (folder.empty()) return false;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string path = folder + "/" + FILE_NAME;
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << Text(program, dataFolder);
    if (!out) return false;
  }
  fs::rename(tmp, path, ec);
  return !ec;
}

void AutostartEntry::Remove(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::remove(folder + "/" + FILE_NAME, ec);
}
