/*
 * Checks how log lines reach listeners and the log file, and how the engine's two clocks differ
 * over a pause. Lines logged on the test's own thread reach a listener at once, while a worker's
 * line is delivered by the next app.Step(). Real time counts the hour spent paused, but game time
 * advances only with the frames that run.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "support/test_app.h"

TEST(Log, ListenersFileAndOtherThreads) {
  TestApp app;
  TempDir dir;
  ASSERT_TRUE(Debug::OpenLogFile(dir.File("game.log")));
  std::vector<std::pair<std::string, LogType>> seen;
  const int id =
      Debug::AddListener([&](const std::string& c, const std::string&, LogType t) { seen.emplace_back(c, t); });
  Debug::Log("UDP SYNCED Server=a");
  Debug::LogWarning("careful");
  // Joining first makes the count below deterministic: the worker has certainly logged by then, so
  // a missing third entry means deferred delivery and not a race.
  std::thread([] { Debug::LogError("from the worker"); }).join();
  EXPECT_EQ(seen.size(), 2u);  // the worker's line waits for the main loop
  app.Step();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2], std::make_pair(std::string("from the worker"), LogType::Error));
  Debug::RemoveListener(id);
  Debug::CloseLogFile();
  const std::string file = ReadFile(dir.File("game.log"));
  EXPECT_NE(file.find("UDP SYNCED Server=a\n"), std::string::npos);
  EXPECT_NE(file.find("Warning: careful\n"), std::string::npos);
  EXPECT_NE(file.find("Error: from the worker\n"), std::string::npos);
}

TEST(Time, RealTimeKeepsRunningInTheBackgroundWhileGameTimeWaits) {
  TestApp app;
  app.RunSeconds(1.0);
  // The test app steps 1/30 s a frame, so one second is 30 frames.
  EXPECT_EQ(Time::frameCount(), 30);
  EXPECT_NEAR(Time::time(), 1.0, 1e-4);
  app.app().SetPaused(true);
  app.AdvanceRealTime(3600);
  app.Step();
  app.app().SetPaused(false);
  app.Step();
  EXPECT_NEAR(Time::realtimeSinceStartup(), 3601.0 + 1.0 / 30, 1e-3);  // the paused frame ran no scene
  EXPECT_LT(Time::time(), 1.2);                                        // the game's own clock does not jump by the hour
}
