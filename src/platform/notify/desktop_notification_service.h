#pragma once
// DesktopNotificationService: local notifications on a Linux desktop. A scheduled reminder waits on the
// service's own thread and is shown over D-Bus at its time while the game runs (also minimised). When the
// game quits with one still waiting, it is written to reminders.json and a detached reminder agent
// (`pondrel --reminder-agent`, in its own session) shows it at its time. Withdrawing closes every
// notification whose id is on record, drops the waiting one and ends the agent.
//
// Without a session bus it logs one line and goes on; nothing is retried in a tight loop.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/notify/notification_service.h"
#include "platform/notify/reminder_store.h"

class DesktopNotificationService : public NotificationService {
 public:
  struct Config {
    std::string dataFolder;
    std::string iconPath;                   // the installed icon for the notification's small icon
    std::vector<std::string> agentCommand;  // empty: this program with --reminder-agent --data-dir
    std::function<int64_t()> nowUnix;       // empty: the system clock
    std::string autostartFolder;            // where the agent's autostart entry goes; empty: none
    bool handOffAtQuit = true;              // start the reminder agent when quitting with one waiting
    // The player chose a shown reminder. Runs on the service's thread, also while the game is paused in the
    // background (when its main loop stands still): keep it to setting a flag.
    std::function<void()> onOpened;
  };
  explicit DesktopNotificationService(Config config);
  ~DesktopNotificationService() override;

  void RegisterChannel(const std::string& id, const std::string& name, const std::string& description,
                       Importance importance) override;
  void SendNotification(const LocalNotification& notification, const std::string& channelId) override;
  void CancelAllDisplayedNotifications() override;
  void CancelAllScheduledNotifications() override;
  void CancelAllNotifications() override;
  void OnAppQuit() override;

  // Waits until the thread has done everything asked of it (tests).
  void WaitIdle();
  // Makes the thread look at the clock again now (tests move the clock).
  void Poke();
  std::optional<PendingReminder> pending();

 private:
  void Post(std::function<void()> job);
  void Wake();
  void Run();
  void ShowDue();
  void CloseShown();
  void DropPending();
  void Report(const std::string& error);
  void SpawnAgent();
  int64_t Now() const;

  Config config_;
  ReminderStore store_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false, stopping_ = false;
  int wakeFd_ = -1;
  std::thread thread_;
  // Thread-owned.
  std::optional<PendingReminder> pending_;
  std::vector<uint32_t> shown_;
  bool reported_ = false;
  struct Bus;
  Bus* bus_ = nullptr;
};
