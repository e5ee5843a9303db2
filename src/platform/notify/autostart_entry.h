#pragma once
// AutostartEntry: an XDG autostart entry that starts the reminder agent at the next log-in, so a reminder
// handed on at quit survives a reboot. It exists only while a reminder is waiting.
#include <string>

class AutostartEntry {
 public:
  static constexpr const char* FILE_NAME = "pondrel-reminder.desktop";
  // $XDG_CONFIG_HOME/autostart, else ~/.config/autostart; empty when neither is known.
  static std::string DefaultFolder();
  // The entry's text: runs `program --reminder-agent --data-dir dataFolder`.
  static std::string Text(const std::string& program, const std::string& dataFolder);
  static bool Install(const std::string& folder, const std::string& program, const std::string& dataFolder);
  static void Remove(const std::string& folder);
  // One argument of an Exec line, quoted by the desktop-entry rules.
  static std::string QuoteExecArgument(const std::string& arg);
};
