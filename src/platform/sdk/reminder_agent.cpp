/*
 * Waits until the stored reminder is due, shows it as a desktop notification and starts the game
 * if the player activates it. The state in ReminderStore decides who may act: agentPid names the
 * agent in charge and the token tells one reminder from another. Both can change during a long
 * wait, so the state is loaded again after each one before it is acted on or saved.
 */
#include "platform/sdk/reminder_agent.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/sdk/autostart_entry.h"
#include "platform/sdk/dbus_notifier.h"
#include "platform/sdk/reminder_store.h"
#include "platform/sdk/reminder_timer.h"

namespace {
constexpr int kActionWaitMs = 60 * 60 * 1000;

void Say(const std::string& line) {
  std::fprintf(stderr, "pondrel reminder agent: %s\n", line.c_str());
}

void StartGame(const std::string& dataFolder) {
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return;
  std::string dataArg = dataFolder;
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>("--data-dir"), dataArg.data(), nullptr};
  // On success execv does not return: the game takes over this process, so the state must be saved
  // before.
  execv(argv[0], argv);
  Say("could not start the game");
}
}  // namespace

int RunReminderAgent(const std::string& dataFolder) {
  ReminderStore store(dataFolder);
  ReminderState state = store.Load();
  if (!state.pending) {
    AutostartEntry::Remove(AutostartEntry::DefaultFolder());  // nothing left to re-arm after a reboot
    return 0;
  }
  if (state.agentPid != getpid()) ReminderStore::StopAgent(state.agentPid);  // one agent at a time
  state.agentPid = getpid();
  if (!store.Save(state)) {
    Say("cannot write " + store.path());
    return 1;
  }
  const PendingReminder mine = *state.pending;

  // Blocked so that these signals arrive through stopFd and end the wait instead of killing the
  // process.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  const int stopFd = signalfd(-1, &stop, SFD_CLOEXEC);
  ReminderTimer timer;
  const auto result = timer.WaitUntil(mine.fireAtUnix, ReminderTimer::SystemNowUnix, {stopFd});
  close(stopFd);
  // The signal mask outlives execv, so the game would otherwise start with both signals blocked.
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // from here on a stop signal ends the agent at once
  if (result == ReminderTimer::Result::Woken) return 0;

  // The game may have withdrawn or replaced it meanwhile, or a newer agent taken it over.
  state = store.Load();
  if (!state.pending || state.pending->token != mine.token || state.agentPid != getpid()) return 0;
  DbusNotifier notifier;
  std::string error;
  const uint32_t id = notifier.Notify(mine.title, mine.body, mine.icon, error);
  // Cleared even when showing it failed, so the reminder is not tried again.
  state.pending.reset();
  if (id)
    state.shown.push_back(id);
  else
    state.agentPid = 0;
  store.Save(state);
  AutostartEntry::Remove(AutostartEntry::DefaultFolder());  // nothing waits for a log-in any more
  if (!id) {
    Say(error);
    return 1;
  }
  Say("shown reminder " + std::to_string(id));
  const bool open = notifier.WaitForDefaultAction(id, kActionWaitMs);
  // Up to an hour has passed: saving the older copy could undo newer changes, and the pid is
  // cleared only while it is still this agent's.
  state = store.Load();
  if (state.agentPid == getpid()) {
    state.agentPid = 0;
    store.Save(state);
  }
  if (open) StartGame(dataFolder);
  return 0;
}
