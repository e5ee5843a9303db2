#pragma once
// ReminderStore: reminders.json in the data folder, shared by the game and its reminder agent. It holds the
// one reminder waiting to fire and the ids the notification service gave to reminders already shown (so the
// next start can withdraw them). Written atomically; read only as a regular file of bounded size; a file
// that cannot be read counts as empty.
//
// The agent of a data folder holds a lock on reminder-agent.lock there while it runs: there is at most one
// per folder, and the system, not a file, says which process it is.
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
};

class ReminderStore {
 public:
  static constexpr const char* FILE_NAME = "reminders.json";
  static constexpr const char* LOCK_NAME = "reminder-agent.lock";
  static constexpr size_t MAX_BYTES = 64 * 1024;
  explicit ReminderStore(std::string folder) : folder_(std::move(folder)) {}
  ReminderState Load() const;
  bool Save(const ReminderState& state) const;
  std::string path() const { return folder_ + "/" + FILE_NAME; }
  std::string lockPath() const { return folder_ + "/" + LOCK_NAME; }

  // The process that holds this folder's agent lock, 0 when none does.
  pid_t RunningAgent() const;
  // Ends this folder's waiting agent, if one runs. Returns whether one was signalled.
  bool StopAgent() const;
  // Takes the agent lock for this process, ending an agent that holds it and waiting up to `waitMs` for it to
  // go. Returns the lock's descriptor (kept open while the agent runs), or -1.
  int TakeAgentLock(int waitMs) const;

 private:
  std::string folder_;
};
