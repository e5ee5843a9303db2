// Reminders over a real D-Bus: a private session bus and a notification service of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "core/wall_clock.h"
#include "platform/notify/autostart_entry.h"
#include "platform/notify/desktop_notification_service.h"
#include "platform/notify/reminder_store.h"
#include "platform/threads/main_loop_queue.h"
#include "private_bus.h"
#include "services/notifications_manager.h"
#include "state/data_manager.h"
#include "support/test_app.h"
#include "support/wait.h"

namespace {
constexpr int kWaitMs = 10'000;

class DbusNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus = std::make_unique<PrivateBus>(busDir.path());
    ASSERT_TRUE(bus->ok()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    server = std::make_unique<NotificationServer>(bus->address());
    ASSERT_TRUE(server->ok());
    fakeNow = std::time(nullptr);
    setenv("XDG_CONFIG_HOME", busDir.File("config").c_str(), 1);  // an agent never touches the real one
  }
  void TearDown() override {
    NotificationService::Set(nullptr);
    service.reset();
    server.reset();
    bus.reset();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_CONFIG_HOME");
  }
  // The game's scene with the reminders; the device clock stands at `local`.
  void StartGame(DateTime local) {
    WallClock::SetSource([local] { return local.Ticks(); });
    DesktopNotificationService::Config config;
    config.dataFolder = app.dataDir();
    config.iconPath = "/usr/share/pondrel/small_icon.png";
    config.nowUnix = [this] { return fakeNow.load(); };
    config.onOpened = [this] { ++opened; };
    service = std::make_unique<DesktopNotificationService>(config);
    NotificationService::Set(service.get());
    app.scene().Build([] {
      GameObject::Create("SdkMainLoop")->AddComponent<MainLoopPump>();
      GameObject::Create("NotificationsManager")->AddComponent<NotificationsManager>();
    });
    app.Step();
    service->WaitIdle();
  }
  void MoveClockTo(int64_t unix) {
    fakeNow = unix;
    service->Poke();
    service->WaitIdle();
  }

  TempDir busDir;
  std::unique_ptr<PrivateBus> bus;
  std::unique_ptr<NotificationServer> server;
  TestApp app;
  std::atomic<int64_t> fakeNow{0};
  std::atomic<int> opened{0};  // set on the service's thread
  std::unique_ptr<DesktopNotificationService> service;
};

struct LanguageCase {
  std::string language, title, body;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.language; }
class ReminderLanguage : public DbusNotificationsTest, public ::testing::WithParamInterface<LanguageCase> {};
INSTANTIATE_TEST_SUITE_P(Languages, ReminderLanguage,
                         ::testing::Values(LanguageCase{"en", "Your fish is hungry.", "Let's feed the fish."},
                                           LanguageCase{"ja", "金魚がおなかを空かせています。",
                                                        "エサをあげましょう。"}),
                         [](const auto& info) { return info.param.language; });
}  // namespace

TEST_P(ReminderLanguage, ShownAtItsTimeWhileMinimisedAndWithdrawnOnReturn) {
  DataManager::language = GetParam().language;
  StartGame(DateTime(2026, 6, 10, 19, 30));
  const int64_t background = fakeNow;
  app.app().SetPaused(true);
  const auto pending = service->pending();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->fireAtUnix - background, 30 * 60 + 24 * 3600);  // the 11th at 20:00
  EXPECT_EQ(pending->title, GetParam().title);

  MoveClockTo(pending->fireAtUnix - 1);
  EXPECT_TRUE(server->notifies().empty());
  MoveClockTo(pending->fireAtUnix);
  ASSERT_TRUE(server->WaitForNotifies(1, kWaitMs));
  const auto shown = server->notifies().at(0);
  EXPECT_EQ(shown.appName, "Pondrel");
  EXPECT_EQ(shown.summary, GetParam().title);
  EXPECT_EQ(shown.body, GetParam().body);
  EXPECT_EQ(shown.icon, "/usr/share/pondrel/small_icon.png");
  EXPECT_EQ(shown.hints.at("desktop-entry"), "org.pondrel.Pondrel");
  ASSERT_GE(shown.actions.size(), 2u);
  EXPECT_EQ(shown.actions[0], "default");
  EXPECT_EQ(ReminderStore(app.dataDir()).Load().shown, std::vector<uint32_t>{shown.id});

  // Choosing it brings the game up, also while the game is paused in the background.
  server->EmitDefaultAction(shown.id + 1000);  // someone else's
  server->EmitDefaultAction(shown.id);
  // The bus delivers the two signals in the order they were sent: once ours has opened the game, the other
  // one has been handled too.
  ASSERT_TRUE(WaitFor([&] { return opened > 0; }, kWaitMs / 1000.0));
  EXPECT_EQ(opened, 1);

  app.app().SetPaused(false);
  service->WaitIdle();
  ASSERT_TRUE(server->WaitForCloses(1, kWaitMs));
  EXPECT_EQ(server->closes(), std::vector<uint32_t>{shown.id});
  EXPECT_TRUE(ReminderStore(app.dataDir()).Load().shown.empty());
  EXPECT_EQ(server->notifies().size(), 1u);
}

TEST_F(DbusNotificationsTest, AQuickReturnWithdrawsTheReminderJustScheduled) {
  StartGame(DateTime(2026, 6, 10, 7, 15));
  app.app().SetPaused(true);
  app.app().SetPaused(false);
  EXPECT_FALSE(service->pending());
  // MoveClockTo returns once the service's thread has looked at the moved clock; a notification it sent
  // then was answered by the server before that.
  MoveClockTo(fakeNow + 3 * 24 * 3600);
  EXPECT_TRUE(server->notifies().empty());
  EXPECT_FALSE(ReminderStore(app.dataDir()).Load().pending);
}

TEST_F(DbusNotificationsTest, ANewScheduleReplacesTheWaitingOne) {
  StartGame(DateTime(2026, 6, 10, 12, 0));
  NotificationsManager::instance()->AddSchedule("first", "one", 1, 60, NotificationsManager::ChannelId);
  NotificationsManager::instance()->AddSchedule("second", "two", 1, 120, NotificationsManager::ChannelId);
  service->WaitIdle();
  MoveClockTo(fakeNow + 3600);
  ASSERT_TRUE(server->WaitForNotifies(1, kWaitMs));
  // Nothing else is waiting to be shown: the first schedule is gone, not merely late.
  EXPECT_FALSE(service->pending());
  ASSERT_EQ(server->notifies().size(), 1u);
  EXPECT_EQ(server->notifies()[0].summary, "second");
}

TEST_F(DbusNotificationsTest, WithoutASessionBusOneLineIsLoggedAndTheGameGoesOn) {
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + busDir.File("none")).c_str(), 1);
  StartGame(DateTime(2026, 6, 10, 12, 0));
  for (int i = 0; i < 2; ++i) {
    app.app().SetPaused(true);
    MoveClockTo(service->pending()->fireAtUnix);
    app.app().SetPaused(false);
    service->WaitIdle();
    app.Step(2);  // log lines of the service's thread reach the listeners
  }
  EXPECT_EQ(app.CountLogged("Notifications:"), 1) << "one line, not one per reminder";
  EXPECT_EQ(app.CountLogged("reminders are not shown"), 1);
}

namespace {
// Runs a command and returns its pid (not waited for).
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}
int WaitExit(pid_t pid, int timeoutMs) {
  for (int i = 0; i < timeoutMs / 10; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    usleep(10'000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}
std::string LocalText(int64_t unix) {
  const time_t t = static_cast<time_t>(unix);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "@%Y-%m-%d %H:%M:%S", &tm);
  return text;
}
}  // namespace

TEST_F(DbusNotificationsTest, TheAgentShowsTheReminderOnceAfterTheGameQuit) {
  const std::string pondrel = std::string(PONDREL_BINARY_DIR) + "/pondrel";
  const std::string data = app.dataDir() + "/player";
  const std::string agentOn = app.dataDir() + "/agent.json";
  WriteFile(agentOn, R"({"notifications": {"agent": true}})");
  // The game runs and quits: quitting schedules the reminder and hands it to an agent, which an autostart
  // entry brings back after a log-in.
  const std::string configHome = "XDG_CONFIG_HOME=" + app.dataDir() + "/config";
  const std::string entry = app.dataDir() + "/config/autostart/pondrel-reminder.desktop";
  ASSERT_EQ(
      WaitExit(Spawn({pondrel, "--headless", "--fast", "--run-seconds", "1", "--config", agentOn, "--data-dir", data},
                     {configHome}),
               60'000),
      0);
  ASSERT_TRUE(std::filesystem::exists(entry));
  EXPECT_THAT(ReadFile(entry), ::testing::HasSubstr("--reminder-agent --data-dir"));
  if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
  }
  ReminderStore store(data);
  ReminderState left = store.Load();
  ASSERT_TRUE(left.pending);
  EXPECT_FALSE(left.pending->title.empty());
  for (int i = 0; i < 200 && store.RunningAgent() == 0; ++i) usleep(10'000);
  const pid_t firstAgent = store.RunningAgent();
  ASSERT_GT(firstAgent, 0);

  // An agent whose clock is three seconds before the reminder's time takes over and shows it once. The
  // player dismisses it the moment it is up: the agent listened before it showed it, so it hears that.
  server->DismissOnShow();
  const pid_t agent = Spawn(
      {"faketime", "-f", LocalText(left.pending->fireAtUnix - 3), pondrel, "--reminder-agent", "--data-dir", data},
      {"FAKETIME_DONT_FAKE_MONOTONIC=1", "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0", configHome});
  ASSERT_TRUE(server->WaitForNotifies(1, 20'000));
  const auto shown = server->notifies().at(0);
  for (int i = 0; i < 100 && store.RunningAgent() == firstAgent; ++i) usleep(10'000);
  EXPECT_NE(store.RunningAgent(), firstAgent);
  EXPECT_EQ(shown.summary, left.pending->title);
  EXPECT_EQ(shown.body, left.pending->body);
  for (int i = 0; i < 500 && std::filesystem::exists(entry); ++i) usleep(10'000);
  EXPECT_FALSE(std::filesystem::exists(entry)) << "shown: nothing waits for a log-in any more";

  // The dismissal ended the agent (else it waits an hour for an answer), and it showed the reminder only once
  // in its whole life.
  EXPECT_EQ(WaitExit(agent, 10'000), 0);
  EXPECT_EQ(server->notifies().size(), 1u);
  ReminderState after = store.Load();
  EXPECT_FALSE(after.pending);
  EXPECT_EQ(after.shown, std::vector<uint32_t>{shown.id});

  // The next start withdraws it (with reminders switched off, so this run leaves no agent behind).
  const std::string config = app.dataDir() + "/off.json";
  WriteFile(config, R"({"notifications": {"enabled": false}})");
  ASSERT_EQ(
      WaitExit(Spawn({pondrel, "--headless", "--fast", "--run-seconds", "0.2", "--config", config, "--data-dir", data}),
               60'000),
      0);
  ASSERT_TRUE(server->WaitForCloses(1, kWaitMs));
  EXPECT_EQ(server->closes().at(0), shown.id);
  EXPECT_FALSE(store.Load().pending);
}

TEST_F(DbusNotificationsTest, SigtermRunsTheBackgroundStep) {
  const std::string data = app.dataDir() + "/player";
  const std::string log = app.dataDir() + "/game.log";
  const pid_t game = Spawn({std::string(PONDREL_BINARY_DIR) + "/pondrel", "--headless", "--run-seconds", "60", "--log",
                            log, "--data-dir", data});
  // Up and running: the reminders were withdrawn at start.
  for (int i = 0; i < 3000 && ReadFile(log).find("PUSH AllClear") == std::string::npos; ++i) usleep(10'000);
  ASSERT_NE(ReadFile(log).find("PUSH AllClear"), std::string::npos);
  kill(game, SIGTERM);
  EXPECT_EQ(WaitExit(game, 20'000), 0);
  const auto left = ReminderStore(data).Load();
  ASSERT_TRUE(left.pending);
  EXPECT_FALSE(left.pending->title.empty());
  EXPECT_EQ(ReminderStore(data).RunningAgent(), 0);  // headless runs hand nothing to an agent unless asked
}

TEST(AutostartEntry, RunsTheAgentWithTheDataFolderQuoted) {
  const std::string text = AutostartEntry::Text("/opt/pondrel/bin/pondrel", "/home/a b/$HOME/\"x\"/100%");
  EXPECT_THAT(text, ::testing::HasSubstr("[Desktop Entry]\nType=Application\n"));
  EXPECT_THAT(text,
              ::testing::HasSubstr(
                  R"(Exec="/opt/pondrel/bin/pondrel" --reminder-agent --data-dir "/home/a b/\\$HOME/\\"x\\"/100%%")"
                  "\n"));
  TempDir dir;
  ASSERT_TRUE(AutostartEntry::Install(dir.File("autostart"), "/usr/bin/pondrel", "/data"));
  EXPECT_EQ(ReadFile(dir.File("autostart/pondrel-reminder.desktop")),
            AutostartEntry::Text("/usr/bin/pondrel", "/data"));
  AutostartEntry::Remove(dir.File("autostart"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("autostart/pondrel-reminder.desktop")));
}
