#pragma once
// NotificationsManager: one reminder while the game is not in use. Going to the background (or quitting)
// schedules a feeding reminder for the next day, or with automatic feeding a cleaning reminder six days on,
// moved to the next of 08:00, 12:00, 18:00 and 20:00. Starting and coming back withdraw every pending and
// shown reminder. The device's notification service (NotificationService::Get) delivers it; the
// notifications.enabled setting switches scheduling off.
#include <cstdint>
#include <string>

#include "core/date_time.h"
#include "platform/engine/scene_instance.h"

class NotificationsManager : public SceneInstance<NotificationsManager> {
 public:
  static constexpr const char* ChannelId = "channel0";
  static constexpr const char* SMALL_ICON = "small_icon";

  struct Reminder {
    DateTime targetTime;  // local date and time of the slot
    int32_t elapsedTime;  // whole seconds from now to the slot, by the time zone's rules
  };
  // The slot for going to the background at local time `now`.
  static DateTime TargetTime(DateTime now, bool autoFeed);
  static Reminder NextReminder(DateTime now, bool autoFeed);
  // Real seconds between two local date-times: across a daylight-saving change this differs from their
  // wall-clock difference.
  static int64_t SecondsBetweenLocal(DateTime from, DateTime to);

  void RegisterChannel(const std::string& cannelId, const std::string& title, const std::string& description);
  void AllClear();
  void AddSchedule(const std::string& title, const std::string& message, int32_t badgeCount, int32_t elapsedTime,
                   const std::string& cannelId);
  void SetAndroidNotification(const std::string& title, const std::string& message, int32_t badgeCount,
                              int32_t elapsedTime, const std::string& cannelId);
  // Called when the tutorial ends; the desktop asks no permission.
  void ShowAuthorization() {}

  // The background step.
  void ScheduleReminder();
  // The game is ending (window closed, quit confirmed, SIGTERM): the background step unless it already ran,
  // then the service hands what is scheduled on.
  static void OnGameQuit();

 protected:
  void Awake() override;
  void OnApplicationPause(bool paused) override;

 private:
  bool inBackground_ = false;
};
