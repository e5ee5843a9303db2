#include "platform/notify/reminder_agent.h"

#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/notify/autostart_entry.h"
#include "platform/notify/dbus_notifier.h"
#include "platform/notify/reminder_store.h"
#include "platform/notify/reminder_timer.h"

namespace {
constexpr int kActionWaitMs = 60 * 60 * 1000;
constexpr int kTakeOverMs = 5000;

void Say(const std::string& line) {
  std::fprintf(stderr, "pondrel reminder agent: %s\n", line.c_str());
}

void StartGame(const std::string& dataFolder) {
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return;
  std::string dataArg = dataFolder;
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--data-dir"), dataArg.data(), nullptr};
  execv(argv[0], argv);
  Say("could not start the game");
}
}  // namespace

int RunReminderAgent(const std::string& dataFolder) {
  ReminderStore store(dataFolder);
  if (!store.Load().pending) {
    AutostartEntry::Remove(AutostartEntry::DefaultFolder());  // nothing left to re-arm after a reboot
    return 0;
  }
  // Stop signals wait while the reminder is shown and recorded, so that it is shown exactly once.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  const int stopFd = signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
  // One agent per data folder: a newer one takes over from a waiting one.
  const int lock = store.TakeAgentLock(kTakeOverMs);
  if (lock < 0) {
    Say("another agent keeps the reminders of " + dataFolder);
    return 0;
  }
  // The game rewrites reminders.json when it withdraws or replaces the reminder: look again then.
  const int changes = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (changes >= 0) inotify_add_watch(changes, dataFolder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);

  ReminderTimer timer;
  uint32_t id = 0;
  while (!id) {
    const ReminderState state = store.Load();
    if (!state.pending) return 0;
    const PendingReminder mine = *state.pending;
    if (timer.WaitUntil(mine.fireAtUnix, ReminderTimer::SystemNowUnix, {stopFd, changes}) ==
        ReminderTimer::Result::Woken) {
      signalfd_siginfo info;
      if (read(stopFd, &info, sizeof info) == sizeof info) return 0;
      char events[4096];
      while (changes >= 0 && read(changes, events, sizeof events) > 0) {
      }
      continue;
    }
    ReminderState now = store.Load();
    if (!now.pending || now.pending->token != mine.token) continue;  // withdrawn or replaced meanwhile
    DbusNotifier notifier;
    std::string error;
    // Listening before showing: a dismissal that comes at once still ends the wait below (which listens
    // itself if this failed).
    notifier.ListenForOutcome(error);
    id = notifier.Notify(mine.title, mine.body, mine.icon, error);
    now.pending.reset();
    if (id) now.shown.push_back(id);
    store.Save(now);
    AutostartEntry::Remove(AutostartEntry::DefaultFolder());  // nothing waits for a log-in any more
    if (!id) {
      Say(error);
      return 1;
    }
    Say("shown reminder " + std::to_string(id));
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // from here on a stop signal ends the agent at once
    if (notifier.WaitForDefaultAction(id, kActionWaitMs)) StartGame(dataFolder);
  }
  return 0;
}
