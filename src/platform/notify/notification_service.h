#pragma once
// NotificationService: the device's local notification service as the reminders use it. The app picks the
// implementation (the desktop one over D-Bus); without one, this built-in default does nothing.
#include <cstdint>
#include <string>

#include "core/service.h"

struct LocalNotification {
  std::string title;
  std::string text;
  int32_t number = 0;
  std::string smallIcon;     // an icon resource of the app
  int64_t delaySeconds = 0;  // fires this long after it is sent
};

class NotificationService : public Service<NotificationService, Layer::Notify> {
 public:
  virtual ~NotificationService() = default;
  enum class Importance { Low, Default, High };
  virtual void RegisterChannel(const std::string& /*id*/, const std::string& /*name*/,
                               const std::string& /*description*/, Importance /*importance*/) {}
  virtual void SendNotification(const LocalNotification& /*notification*/, const std::string& /*channelId*/) {}
  virtual void CancelAllDisplayedNotifications() {}
  virtual void CancelAllScheduledNotifications() {}
  virtual void CancelAllNotifications() {}
  // The app is ending: whatever is still scheduled must fire without it.
  virtual void OnAppQuit() {}
};
