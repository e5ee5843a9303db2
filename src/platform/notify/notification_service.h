#pragma once
// NotificationService: the device's local notification service as the reminders use it. The app picks the
// implementation (the desktop one over D-Bus); without one every call does nothing.
#include <cstdint>
#include <string>

struct LocalNotification {
  std::string title;
  std::string text;
  int32_t number = 0;
  std::string smallIcon;     // an icon resource of the app
  int64_t delaySeconds = 0;  // fires this long after it is sent
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  enum class Importance { Low, Default, High };
  virtual void RegisterChannel(const std::string& id, const std::string& name, const std::string& description,
                               Importance importance) = 0;
  virtual void SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
  virtual void CancelAllDisplayedNotifications() = 0;
  virtual void CancelAllScheduledNotifications() = 0;
  virtual void CancelAllNotifications() = 0;
  // The app is ending: whatever is still scheduled must fire without it.
  virtual void OnAppQuit() {}

  static NotificationService* Current() { return current_; }
  static void Set(NotificationService* service) { current_ = service; }

 private:
  static inline NotificationService* current_ = nullptr;
};
