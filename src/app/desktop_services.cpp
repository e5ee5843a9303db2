#include "app/desktop_services.h"

#include <memory>

#include "platform/engine/application.h"
#include "platform/sdk/desktop_notification_service.h"

namespace {
std::unique_ptr<DesktopNotificationService> g_notifications;
}

void StartDesktopServices() {
  DesktopNotificationService::Config config;
  config.dataFolder = Application::persistentDataPath();
  // The small icon: a goldfish of the packaged pictures.
  config.iconPath = Application::resourcesPath() + "/thumbs/thumb0.png";
  g_notifications = std::make_unique<DesktopNotificationService>(config);
  NotificationService::Set(g_notifications.get());
}

void StopDesktopServices() {
  NotificationService::Set(nullptr);
  g_notifications.reset();
}
