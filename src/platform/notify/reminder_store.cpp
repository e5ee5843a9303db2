/*
 * Keeps the reminder state in a JSON file and uses an fcntl lock on a second file to find, stop or
 * replace the agent process. Load and Save pass the whole state, so a caller that changes one part
 * must supply the other as well. The system drops the lock when its holder exits, so a crashed
 * agent blocks nobody.
 */
#include "platform/notify/reminder_store.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "core/bounded_file.h"
#include "platform/engine/application.h"

using nlohmann::json;

ReminderState ReminderStore::Load() const {
  ReminderState state;
  std::string text, error;
  if (ReadBoundedFile(path(), MAX_BYTES, text, error) != FileRead::Ok) return state;
  try {
    json j = json::parse(text);
    if (!j.is_object()) return state;
    if (j.contains("pending") && j["pending"].is_object()) {
      const json& p = j["pending"];
      PendingReminder r;
      // A missing key takes the default, but one of the wrong type throws, and the handler below
      // then drops the whole state.
      r.title = p.value("title", "");
      r.body = p.value("body", "");
      r.icon = p.value("icon", "");
      r.fireAtUnix = p.value("fire_at", int64_t{0});
      r.token = p.value("token", "");
      state.pending = r;
    }
    if (j.contains("shown") && j["shown"].is_array()) {
      for (const json& id : j["shown"])
        if (id.is_number_unsigned()) state.shown.push_back(id.get<uint32_t>());
    }
  } catch (const std::exception&) {
    return ReminderState{};  // a broken file withdraws nothing and schedules nothing
  }
  return state;
}

bool ReminderStore::Save(const ReminderState& state) const {
  if (!Application::dataFolderWritable()) return false;
  json j = json::object();
  if (state.pending) {
    const PendingReminder& r = *state.pending;
    j["pending"] = {
        {"title", r.title}, {"body", r.body}, {"icon", r.icon}, {"fire_at", r.fireAtUnix}, {"token", r.token}};
  }
  j["shown"] = state.shown;
  AtomicWriteError e;
  // `replace` substitutes invalid UTF-8 in a title or text; by default dump would throw.
  return WriteFileAtomically(path(), j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n", e);
}

namespace {
// A lock over the whole file; `type` F_WRLCK to take, and the holder's pid comes back in l_pid.
struct flock WholeFile(short type) {
  // Zeroed start and length cover the file from its beginning to its end, however long.
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  return l;
}
}  // namespace

// Must not run in the process that holds the lock: closing any descriptor of a file drops that
// process's fcntl locks on it.
pid_t ReminderStore::RunningAgent() const {
  const int fd = ::open(lockPath().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct flock l = WholeFile(F_WRLCK);
  const bool asked = ::fcntl(fd, F_GETLK, &l) == 0;
  ::close(fd);
  return asked && l.l_type != F_UNLCK && l.l_pid != getpid() ? l.l_pid : 0;
}

bool ReminderStore::StopAgent() const {
  const pid_t pid = RunningAgent();
  // The check matters: kill with pid 0 would signal the caller's own process group.
  return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

int ReminderStore::TakeAgentLock(int waitMs) const {
  const int fd = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // With waitMs 5000 it tries at 0, 10, 20 and so on up to 5000. With 0 it tries once, yet still
  // signals the holder.
  for (int waited = 0;; waited += 10) {
    struct flock l = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &l) == 0) return fd;
    // A newer agent takes over: the one that holds the lock is told to go.
    if (waited == 0) StopAgent();
    if (waited >= waitMs) break;
    ::usleep(10'000);
  }
  ::close(fd);
  return -1;
}
