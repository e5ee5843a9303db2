/*
 * Keeps at most one waiting reminder and shows it when due, on a thread that also owns the bus
 * connection and the list of shown ids. Public calls don't touch that state themselves: they post
 * jobs, which the thread runs in order, and each change is saved to the store. The thread sleeps
 * until the reminder is due, a job arrives or the bus has a signal. At quit a waiting reminder is
 * left to a detached agent process, which reads it from the saved file.
 */
#include "platform/notify/desktop_notification_service.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/notify/autostart_entry.h"
#include "platform/notify/dbus_notifier.h"
#include "platform/notify/reminder_timer.h"

struct DesktopNotificationService::Bus {
  DbusNotifier notifier;
};

namespace {
// Two random numbers joined as decimal digits. The agent compares tokens to notice that a reminder
// was replaced, even by one with the same text and time.
std::string NewToken() {
  std::random_device rd;
  return std::to_string(rd()) + std::to_string(rd());
}
}  // namespace

DesktopNotificationService::DesktopNotificationService(Config config)
    : config_(std::move(config)), store_(config_.dataFolder) {
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Ids shown by an earlier run or its agent, withdrawn at the next AllClear.
  const ReminderState saved = store_.Load();
  shown_ = saved.shown;
  // Started last, in the body: Run uses members declared after `thread_`, which must be
  // initialised by then.
  thread_ = std::thread([this] { Run(); });
}

DesktopNotificationService::~DesktopNotificationService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Run stops only with an empty queue, so jobs posted earlier are still done. The connection and
  // the wake descriptor are in use by the thread until the join.
  Wake();
  if (thread_.joinable()) thread_.join();
  delete bus_;
  if (wakeFd_ >= 0) close(wakeFd_);
}

int64_t DesktopNotificationService::Now() const {
  return config_.nowUnix ? config_.nowUnix() : ReminderTimer::SystemNowUnix();
}

// Adds to the eventfd's counter, which stays readable until Run drains it. A wake sent just before
// the thread goes to sleep is therefore not lost, and several wakes merge into one.
void DesktopNotificationService::Wake() {
  const uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!write(wakeFd_, &one, sizeof one);
}

void DesktopNotificationService::Poke() {
  Post([] {});
}

void DesktopNotificationService::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  Wake();
}

// Run takes the jobs and sets `busy_` under one lock, so there is no moment when taken jobs look
// finished. A reminder found due in that round has been handled too. A job must not call this:
// `busy_` stays true while it runs, so it would wait for itself.
void DesktopNotificationService::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || !thread_.joinable(); });
}

std::optional<PendingReminder> DesktopNotificationService::pending() {
  WaitIdle();
  std::optional<PendingReminder> copy;
  // `copy` is captured by reference, so the WaitIdle after this must stay: it keeps the local
  // alive until the job has run.
  Post([&] { copy = pending_; });
  WaitIdle();
  return copy;
}

void DesktopNotificationService::Run() {
  ReminderTimer timer;
  while (true) {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(mutex_);
      // Taken out in one go and run without the lock, so other threads can post meanwhile.
      jobs.swap(jobs_);
      busy_ = true;
    }
    for (auto& job : jobs) job();
    if (pending_ && Now() >= pending_->fireAtUnix) ShowDue();
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
      // Jobs that arrived during this round are done before the thread reports idle, stops or
      // sleeps.
      if (!jobs_.empty()) continue;
      idle_.notify_all();
      if (stopping_) return;
    }
    const int busFd = bus_ ? bus_->notifier.fd() : -1;
    if (pending_) {
      // Why the wait ended doesn't matter: the next round runs new jobs and compares the clock
      // itself. A job may have moved or dropped the reminder.
      timer.WaitUntil(pending_->fireAtUnix, [this] { return Now(); }, {wakeFd_, busFd});
    } else {
      pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {busFd, POLLIN, 0}};
      poll(fds, busFd >= 0 ? 2 : 1, -1);
    }
    // Drained before the next round takes the queue. The other way round, a job posted in between
    // could lose its wake.
    uint64_t drained = 0;
    (void)!read(wakeFd_, &drained, sizeof drained);
    if (bus_) bus_->notifier.Dispatch();
  }
}

// Logs the first failure only, for the life of the service.
void DesktopNotificationService::Report(const std::string& error) {
  if (reported_) return;
  reported_ = true;
  Debug::LogWarning("Notifications: " + error + "; reminders are not shown");
}

void DesktopNotificationService::ShowDue() {
  if (!pending_) return;
  if (!bus_) bus_ = new Bus;
  std::string error;
  const uint32_t id = bus_->notifier.Notify(pending_->title, pending_->body, pending_->icon, error);
  // Dropped whether or not it was shown; otherwise Run would find it due again at once and loop on
  // a missing bus.
  pending_.reset();
  if (id) {
    shown_.push_back(id);
    // Choosing it brings the game up.
    bus_->notifier.WatchDefaultActions([this](uint32_t chosen) {
      // Only ids on record count, so a choice made in another program's notification does not open
      // the game.
      if (std::find(shown_.begin(), shown_.end(), chosen) != shown_.end() && config_.onOpened) config_.onOpened();
    });
  } else {
    Report(error);
  }
  ReminderState state;
  state.shown = shown_;
  store_.Save(state);
}

void DesktopNotificationService::CloseShown() {
  if (shown_.empty()) return;
  if (!bus_) bus_ = new Bus;
  for (uint32_t id : shown_) {
    std::string error;
    if (!bus_->notifier.Close(id, error)) {
      Report(error);
      break;
    }
  }
  shown_.clear();
}

// Leaves saving to the caller, which also decides which shown ids stay on record.
void DesktopNotificationService::DropPending() {
  pending_.reset();
  // An agent from an earlier run may still be waiting for it.
  store_.StopAgent();
  AutostartEntry::Remove(config_.autostartFolder);
}

void DesktopNotificationService::RegisterChannel(const std::string& id, const std::string& name,
                                                 const std::string& description, Importance) {
  // The desktop has no channels; the urgency hint carries the importance.
  Debug::Log("Notification channel " + id + " (" + name + ": " + description + ")");
}

void DesktopNotificationService::SendNotification(const LocalNotification& n, const std::string&) {
  PendingReminder r;
  r.title = n.title;
  r.body = n.text;
  r.icon = config_.iconPath;
  r.token = NewToken();
  const int64_t delay = n.delaySeconds > 0 ? n.delaySeconds : 0;
  Post([this, r, delay]() mutable {
    // The time is taken when the job runs: sent with a delay of 60 at clock 1000, the reminder is
    // due at 1060. A negative delay has become 0 and is due in the same round. Saving now means
    // the file already holds the reminder when the game quits.
    r.fireAtUnix = Now() + delay;
    pending_ = r;  // a new schedule replaces a waiting one
    ReminderState state;
    state.pending = pending_;
    state.shown = shown_;
    store_.Save(state);
  });
}

void DesktopNotificationService::CancelAllDisplayedNotifications() {
  Post([this] {
    CloseShown();
    ReminderState state;
    // The file is rewritten whole, so the reminder still waiting has to be put back in.
    state.pending = pending_;
    store_.Save(state);
  });
}

void DesktopNotificationService::CancelAllScheduledNotifications() {
  Post([this] {
    DropPending();
    ReminderState state;
    state.shown = shown_;
    store_.Save(state);
  });
}

void DesktopNotificationService::CancelAllNotifications() {
  Post([this] {
    CloseShown();
    DropPending();
    store_.Save(ReminderState{});
  });
}

void DesktopNotificationService::OnAppQuit() {
  WaitIdle();
  bool hand = false;
  Post([&] { hand = pending_.has_value(); });
  WaitIdle();
  if (!hand) return;
  if (!config_.handOffAtQuit) {
    Debug::Log("Notifications: the waiting reminder is not handed on in this run");
    return;
  }
  // Only where a notification could ever be shown.
  bool reachable = false;
  Post([&] {
    if (!bus_) bus_ = new Bus;
    std::string error;
    reachable = bus_->notifier.Reachable(error);
    if (!reachable) Report(error);
  });
  WaitIdle();
  if (reachable) SpawnAgent();
}

void DesktopNotificationService::SpawnAgent() {
  if (!Application::dataFolderWritable()) return;  // the agent would write into it
  std::vector<std::string> command = config_.agentCommand;
  if (command.empty()) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
      Debug::LogWarning("Notifications: cannot find this program to hand the reminder on");
      return;
    }
    command = {self.string(), "--reminder-agent", "--data-dir", config_.dataFolder};
  }
  // Built before the fork: in a process with several threads, the child may not safely allocate
  // memory. The pointers refer to the strings in `command`, which must not change until then.
  std::vector<char*> argv;
  for (auto& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string logPath = config_.dataFolder + "/reminder-agent.log";
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int logFd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  // Two forks and a new session: the agent is nobody's child and outlives the game and its terminal.
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      // dup2 gives copies without the close-on-exec flag, so these survive execv while the
      // originals are closed.
      if (devNull >= 0) dup2(devNull, 0);
      if (logFd >= 0) {
        dup2(logFd, 1);
        dup2(logFd, 2);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    _exit(0);
  }
  // The first child exits at once, so this wait is short and leaves no zombie.
  if (child > 0) waitpid(child, nullptr, 0);
  if (devNull >= 0) close(devNull);
  if (logFd >= 0) close(logFd);
  if (child < 0) {
    Debug::LogWarning("Notifications: could not start the reminder agent");
    return;
  }
  Debug::Log("Notifications: reminder handed to the agent");
  // A log-out before its time ends the agent; the next log-in starts it again while the reminder waits.
  if (!config_.autostartFolder.empty() &&
      !AutostartEntry::Install(config_.autostartFolder, command[0], config_.dataFolder))
    Debug::LogWarning("Notifications: cannot write the autostart entry in " + config_.autostartFolder);
}
