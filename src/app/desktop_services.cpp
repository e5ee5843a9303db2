#include "app/desktop_services.h"

#include <atomic>
#include <memory>

#include "core/settings.h"
#include "platform/engine/application.h"
#include "platform/notify/autostart_entry.h"
#include "platform/notify/desktop_notification_service.h"

namespace {
std::unique_ptr<DesktopNotificationService> g_notifications;
std::atomic<bool> g_reminderChosen{false};  // set on the notification service's thread
}  // namespace

void ReminderChosenBackend::BeginFrame() {
  if (g_reminderChosen.exchange(false) && bringUp_) bringUp_();
}

void StartDesktopServices(bool automated) {
  DesktopNotificationService::Config config;
  config.dataFolder = Application::persistentDataPath();
  // The small icon: a goldfish of the packaged pictures.
  config.iconPath = Application::resourcesPath() + "/thumbs/thumb0.png";
  config.handOffAtQuit = Settings::Get().notificationsAgent.value_or(!automated);
  // The agent comes back after a log-in through its autostart entry: written where a reminder is handed to
  // the agent, removed when it is withdrawn. Automated runs leave the player's entry alone unless told.
  if (!automated || config.handOffAtQuit) config.autostartFolder = AutostartEntry::DefaultFolder();
  config.onOpened = [] { g_reminderChosen = true; };
  g_notifications = std::make_unique<DesktopNotificationService>(config);
  NotificationService::Set(g_notifications.get());
}

void StopDesktopServices() {
  NotificationService::Set(nullptr);
  g_notifications.reset();
}
