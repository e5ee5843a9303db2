#pragma once
// ReminderStore: reminders.json in the data folder, shared by the game and its reminder agent. It holds the
// one reminder waiting to fire, the ids the notification service gave to reminders already shown (so the
// next start can withdraw them), and the process id of a waiting agent. Written atomically; a file that
// cannot be read counts as empty.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PendingReminder {
  std::string title, body, icon;
  int64_t fireAtUnix = 0;
  std::string token;  // tells one scheduling from the next
};

struct ReminderState {
  std::optional<PendingReminder> pending;
  std::vector<uint32_t> shown;
  pid_t agentPid = 0;
};

class ReminderStore {
 public:
  static constexpr const char* FILE_NAME = "reminders.json";
  explicit ReminderStore(std::string folder) : folder_(std::move(folder)) {}
  ReminderState Load() const;
  bool Save(const ReminderState& state) const;
  std::string path() const { return folder_ + "/" + FILE_NAME; }

  // True when `pid` is a live reminder agent of this program, not a reused process id.
  static bool IsAgent(pid_t pid);
  // Ends a waiting agent (if `pid` is one). Returns whether one was signalled.
  static bool StopAgent(pid_t pid);

 private:
  std::string folder_;
};
