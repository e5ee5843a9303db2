/*
 * Turns the moment of leaving the game into one local notification: a slot is picked from the
 * local clock, converted to a delay in real seconds and handed to the notification service with
 * the feeding or cleaning texts. inBackground_ links pause and quit, so that quitting after a
 * pause does not schedule a second reminder. Resuming clears the flag and withdraws what was
 * scheduled.
 */
#include "services/notifications_manager.h"

#include <cstdio>
#include <ctime>

#include "core/settings.h"
#include "platform/engine/log.h"
#include "platform/notify/notification_service.h"
#include "state/data_manager.h"
#include "text/language_helper.h"

namespace {
std::string Format(DateTime t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %d:%02d:%02d", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                t.Second());
  return text;
}

// A local date-time as seconds since the epoch under the system's zone rules (TZ).
int64_t LocalToUnix(DateTime t) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  tm.tm_year = t.Year() - 1900;
  tm.tm_mon = t.Month() - 1;
  tm.tm_mday = t.Day();
  tm.tm_hour = t.Hour();
  tm.tm_min = t.Minute();
  tm.tm_sec = t.Second();
  tm.tm_isdst = -1;  // let the zone decide
  return static_cast<int64_t>(std::mktime(&tm));
}
}  // namespace

DateTime NotificationsManager::TargetTime(DateTime now, bool autoFeed) {
  // Adding days keeps the hour: leaving at 21:30 without automatic feeding gives 21:30 tomorrow,
  // past the last slot, so the reminder falls at 08:00 on the day after that.
  const DateTime base = now.AddDays(autoFeed ? 6 : 1);
  const DateTime day = base.Date();
  const int h = base.Hour();
  // Only the hour is compared, and strictly, so 08:00 to 08:59 already moves on to 12:00.
  if (h < 8) return day.AddHours(8);
  if (h < 12) return day.AddHours(12);
  if (h < 18) return day.AddHours(18);
  if (h < 20) return day.AddHours(20);
  return day.AddDays(1).AddHours(8);
}

int64_t NotificationsManager::SecondsBetweenLocal(DateTime from, DateTime to) {
  // Whole seconds of each (the fraction of `from` dropped as the truncation of the difference would).
  const int64_t fraction = from.Ticks() % TimeSpan::TicksPerSecond;
  // Each side is converted under its own offset: from 10:00 to 12:00 the next day is 26 hours on
  // the clock, but 25 when the clocks go forward by an hour that night.
  int64_t seconds = LocalToUnix(to) - LocalToUnix(from);
  // From 10.5 s to 20.0 s the conversion gives 10, while only 9 whole seconds remain. This is
  // exact as long as `to` has no fraction, as with the slots of TargetTime.
  if (fraction > 0) seconds -= 1;
  return seconds;
}

NotificationsManager::Reminder NotificationsManager::NextReminder(DateTime now, bool autoFeed) {
  const DateTime target = TargetTime(now, autoFeed);
  const int64_t seconds = SecondsBetweenLocal(now, target);
  // If the target cannot be converted, mktime yields -1 and the difference turns negative; the
  // delay stays at 0 or above.
  return {target, static_cast<int32_t>(seconds > 0 ? seconds : 0)};
}

void NotificationsManager::Awake() {
  RegisterChannel(ChannelId, "Notification", "Pondrel Notification");
  AllClear();
}

void NotificationsManager::RegisterChannel(const std::string& cannelId, const std::string& title,
                                           const std::string& description) {
  NotificationService::Get().RegisterChannel(cannelId, title, description, NotificationService::Importance::High);
}

void NotificationsManager::AllClear() {
  Debug::Log("PUSH AllClear");
  NotificationService& s = NotificationService::Get();
  s.CancelAllDisplayedNotifications();
  s.CancelAllScheduledNotifications();
  s.CancelAllNotifications();
}

void NotificationsManager::OnApplicationPause(bool paused) {
  if (paused) {
    ScheduleReminder();
  } else {
    inBackground_ = false;
    AllClear();
  }
}

void NotificationsManager::ScheduleReminder() {
  // Set before the settings check, so that OnGameQuit takes this step as done even when
  // notifications are switched off.
  inBackground_ = true;
  if (!Settings::Get().notificationsEnabled) return;
  const DateTime now = DateTime::Now();
  const bool autoFeed = DataManager::AutoFeed == 2;
  const Reminder reminder = NextReminder(now, autoFeed);
  Debug::Log("targetTime " + Format(reminder.targetTime));
  const std::string& title =
      LanguageHelper::GetText(autoFeed ? TextType::NotificationCleaning1 : TextType::NotificationFeeding1);
  const std::string& body =
      LanguageHelper::GetText(autoFeed ? TextType::NotificationCleaning2 : TextType::NotificationFeeding2);
  AddSchedule(title, body, 1, reminder.elapsedTime, ChannelId);
}

void NotificationsManager::AddSchedule(const std::string& title, const std::string& message, int32_t badgeCount,
                                       int32_t elapsedTime, const std::string& cannelId) {
  Debug::Log("PUSH Add");
  SetAndroidNotification(title, message, badgeCount, elapsedTime, cannelId);
}

void NotificationsManager::SetAndroidNotification(const std::string& title, const std::string& message, int32_t,
                                                  int32_t elapsedTime, const std::string& cannelId) {
  LocalNotification n;
  n.title = title;
  n.text = message;
  n.number = 0;
  n.smallIcon = SMALL_ICON;
  n.delaySeconds = elapsedTime;
  NotificationService::Get().SendNotification(n, cannelId);
}

void NotificationsManager::OnGameQuit() {
  NotificationsManager* self = instance();
  if (self && !self->inBackground_) self->ScheduleReminder();
  // Comes last, so that a reminder scheduled just above is already with the service, and runs even
  // when no manager instance exists.
  NotificationService::Get().OnAppQuit();
}
