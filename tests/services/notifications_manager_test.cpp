/*
 * Checks when the feeding reminder is due and which calls the manager makes on the notification
 * service. The slot tests call NextReminder directly under a fixed time zone. The others install a
 * recording service and a fixed clock, then start, pause, resume or quit the app and compare the
 * recorded calls in order. Take empties the record, so a comparison covers just the calls since
 * the previous Take.
 */
#include "services/notifications_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/settings.h"
#include "core/wall_clock.h"
#include "platform/notify/notification_service.h"
#include "state/data_manager.h"
#include "support/test_app.h"

namespace {
// Runs the body with TZ set, then puts the zone back.
class ZoneScope {
 public:
  // The old value is copied into a string before setenv, since the pointer from getenv may not
  // survive the change. tzset makes the C library take up the new zone.
  explicit ZoneScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // An empty old_ stands for no earlier TZ, so the variable is removed rather than set to an empty
  // value.
  ~ZoneScope() {
    if (old_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", old_.c_str(), 1);
    tzset();
  }

 private:
  std::string old_;
};

// A moment, whether feeding is automatic, and the slot expected for the two.
struct SlotCase {
  DateTime now;
  bool autoFeed;
  DateTime slot;
};

// The slots are 08:00, 12:00, 18:00 and 20:00. The first one strictly after now is found and then
// moved on by one day, or by six with automatic feeding. From 21:30 on 1 May that is 08:00 on the
// 2nd, moved to the 3rd.
TEST(ReminderSlot, NextOfTheFourTimesOfDay) {
  const SlotCase cases[] = {
      {DateTime(2024, 5, 1, 7, 15), false, DateTime(2024, 5, 2, 8, 0)},
      {DateTime(2024, 5, 1, 11, 59), false, DateTime(2024, 5, 2, 12, 0)},
      {DateTime(2024, 5, 1, 19, 30), false, DateTime(2024, 5, 2, 20, 0)},
      {DateTime(2024, 5, 1, 21, 30), false, DateTime(2024, 5, 3, 8, 0)},
      {DateTime(2024, 5, 1, 8, 0), false, DateTime(2024, 5, 2, 12, 0)},  // 8 sharp is past 08:00
      {DateTime(2024, 5, 1, 20, 0), false, DateTime(2024, 5, 3, 8, 0)},  // 20 sharp: two days on
      {DateTime(2024, 5, 1, 13, 0), true, DateTime(2024, 5, 7, 18, 0)},  // automatic feeding: six days on
      {DateTime(2024, 12, 31, 22, 0), false, DateTime(2025, 1, 2, 8, 0)},
  };
  // UTC has no clock changes, so the plain difference of two wall times equals the real seconds
  // between them.
  ZoneScope utc("UTC");
  for (const SlotCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now.Hour() << ":" << c.now.Minute() << " auto " << c.autoFeed);
    const auto reminder = NotificationsManager::NextReminder(c.now, c.autoFeed);
    EXPECT_EQ(reminder.targetTime, c.slot);
    // From 07:15 to 08:00 the next day is 86400 + 2700 = 89100 seconds. The conversion to an
    // integer truncates, so starting half a second later gives 89099, not 89100.
    EXPECT_EQ(reminder.elapsedTime, static_cast<int32_t>((c.slot - c.now).TotalSeconds()));
  }
  // The fraction of a second of now is dropped.
  EXPECT_EQ(NotificationsManager::NextReminder(DateTime(2024, 5, 1, 7, 15, 0, 500), false).elapsedTime,
            24 * 3600 + 45 * 60 - 1);
}

// targetTime keeps the hour on the wall clock while elapsedTime counts real seconds, so the two
// differ by an hour across a clock change.
TEST(ReminderSlot, ADaylightSavingChangeDoesNotMoveTheSlot) {
  ZoneScope berlin("Europe/Berlin");
  // Clocks go forward at 02:00 on the 31st: the 20:00 slot is 23.5 real hours away, not 24.5.
  const auto spring = NotificationsManager::NextReminder(DateTime(2024, 3, 30, 19, 30), false);
  EXPECT_EQ(spring.targetTime, DateTime(2024, 3, 31, 20, 0));
  EXPECT_EQ(spring.elapsedTime, 23 * 3600 + 30 * 60);
  const auto autumn = NotificationsManager::NextReminder(DateTime(2024, 10, 26, 19, 30), false);
  EXPECT_EQ(autumn.targetTime, DateTime(2024, 10, 27, 20, 0));
  // Clocks go back an hour on the 27th, so the 24.5 hours on the wall clock last 25.5 real hours,
  // or 91800 seconds.
  EXPECT_EQ(autumn.elapsedTime, 25 * 3600 + 30 * 60);
}

// The device's notification service as the manager uses it.
class RecordingService : public NotificationService {
 public:
  // Each override turns its call and arguments into one string, so a test can compare content and
  // order in a single vector.
  void RegisterChannel(const std::string& id, const std::string& name, const std::string& description,
                       Importance importance) override {
    calls.push_back("channel " + id + " " + name + " " + description + (importance == Importance::High ? " high" : ""));
  }
  void SendNotification(const LocalNotification& n, const std::string& channel) override {
    // The delay is the last part, after the plus sign, in seconds from the moment of sending.
    calls.push_back("send " + channel + " " + n.title + " / " + n.text + " #" + std::to_string(n.number) + " " +
                    n.smallIcon + " +" + std::to_string(n.delaySeconds));
  }
  void CancelAllDisplayedNotifications() override { calls.push_back("cancel displayed"); }
  void CancelAllScheduledNotifications() override { calls.push_back("cancel scheduled"); }
  void CancelAllNotifications() override { calls.push_back("cancel all"); }
  void OnAppQuit() override { calls.push_back("quit"); }
  std::vector<std::string> calls;
};

class NotificationsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service is installed before the manager exists, because the manager already calls it
    // when it starts.
    NotificationService::Set(&service);
    // The lambda reads the field at each call, so the manager sees the fixture's 19:30 instead of
    // the real time.
    WallClock::SetSource([this] { return now.Ticks(); });
    app.scene().Build([] { GameObject::Create("NotificationsManager")->AddComponent<NotificationsManager>(); });
    app.Step();
  }
  // Unhooks the recording service before the fixture that owns it is destroyed.
  void TearDown() override { NotificationService::Set(nullptr); }
  // Moves the record out and leaves an empty one behind.
  std::vector<std::string> Take() { return std::exchange(service.calls, {}); }

  // Members are destroyed in reverse order: the app goes first, while the service, the time and
  // the UTC zone still exist.
  ZoneScope utc{"UTC"};
  DateTime now{2024, 5, 1, 19, 30};
  RecordingService service;
  TestApp app;
};
}  // namespace

TEST_F(NotificationsManagerTest, StartRegistersTheChannelAndWithdrawsEverything) {
  EXPECT_EQ(Take(), (std::vector<std::string>{"channel channel0 Notification Pondrel Notification high",
                                              "cancel displayed", "cancel scheduled", "cancel all"}));
  EXPECT_TRUE(app.Logged("PUSH AllClear"));
}

// From 19:30 the next slot is 20:00. One day on gives 1800 + 86400 = 88200 seconds, six days on
// give 1800 + 518400 = 520200. An AutoFeed of 2 counts as automatic and also changes the text from
// feeding to cleaning.
TEST_F(NotificationsManagerTest, BackgroundSchedulesOneReminderInTheLanguageOfTheMomentAndReturnWithdrawsIt) {
  struct Case {
    std::string language;
    int autoFeed;
    std::string text;
    int64_t delay;
  };
  const Case cases[] = {
      {"en", 0, "Your fish is hungry. / Let's feed the fish.", 30 * 60 + 24 * 3600},
      {"ja", 0, "金魚がおなかを空かせています。 / エサをあげましょう。", 30 * 60 + 24 * 3600},
      {"en", 2, "Your fish tank tank is dirty. / Let's clean it up.", 6 * 24 * 3600 + 30 * 60},
      {"ja", 2, "水が汚れています。 / そうじをしましょう。", 6 * 24 * 3600 + 30 * 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + " AutoFeed " + std::to_string(c.autoFeed));
    // Language and feeding mode are set after the manager has started; the text is chosen when the
    // app is paused.
    DataManager::language = c.language;
    DataManager::AutoFeed = c.autoFeed;
    // Drops the start-up calls in the first round, so that the pause is seen alone.
    Take();
    app.app().SetPaused(true);
    EXPECT_EQ(Take(),
              std::vector<std::string>{"send channel0 " + c.text + " #0 small_icon +" + std::to_string(c.delay)});
    app.app().SetPaused(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"cancel displayed", "cancel scheduled", "cancel all"}));
  }
  EXPECT_TRUE(app.Logged("targetTime 2024/05/02 20:00:00"));
  EXPECT_TRUE(app.Logged("PUSH Add"));
}

TEST_F(NotificationsManagerTest, QuittingIsGoingToTheBackgroundOnce) {
  // Without this the withdrawals made at the start would be counted with the calls of quitting.
  Take();
  NotificationsManager::OnGameQuit();
  auto calls = Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].rfind("send channel0", 0), 0u);
  EXPECT_EQ(calls[1], "quit");
  // Quitting from the background (SIGTERM while minimised) does not schedule a second one.
  app.app().SetPaused(true);
  // Discards the reminder scheduled by the pause, so a second one made while quitting would show
  // up.
  Take();
  NotificationsManager::OnGameQuit();
  EXPECT_EQ(Take(), std::vector<std::string>{"quit"});
}

TEST_F(NotificationsManagerTest, SwitchedOffNothingIsScheduledButOldOnesAreStillWithdrawn) {
  // The switch is turned off after the manager has started and still takes effect at the next
  // pause.
  Settings::Get().notificationsEnabled = false;
  Take();
  app.app().SetPaused(true);
  EXPECT_TRUE(Take().empty());
  app.app().SetPaused(false);
  // The three withdrawals on return do not depend on the switch, so reminders scheduled before it
  // was turned off go too.
  EXPECT_EQ(Take().size(), 3u);
}
