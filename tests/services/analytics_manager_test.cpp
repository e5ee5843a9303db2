/*
 * Runs the analytics manager against the local SDK and reads back what it leaves in the data
 * folder: analytics.jsonl with one JSON object per line, and analytics_id with the instance id.
 * SetUp only creates the component, so events logged before Ready have nowhere to go. Ready
 * initialises, waits for the SDK's thread and then steps one frame; results are checked after that
 * order.
 */
#include "services/analytics_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/test_app.h"

namespace {
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.device().SetLanguage("ja_JP.UTF-8");
    app.scene().Build([&] { manager = GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>(); });
  }
  // Initialises and waits for the SDK's answers (they come on its own thread).
  void Ready() {
    // Initialize returns before the SDK has answered, so WaitIdle must follow it, and the step
    // must come last to deliver what that thread logged.
    AnalyticsManager::instance()->Initialize();
    LocalAnalytics::Get().WaitIdle();
    app.Step();  // hands lines logged on the SDK's thread to the listeners
  }
  std::vector<nlohmann::json> Lines() {
    std::vector<nlohmann::json> out;
    std::ifstream f(app.dataDir() + "/analytics.jsonl");
    for (std::string line; std::getline(f, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // Gives the first line without its newline, or an empty string when the file is missing, so an
  // id can be compared directly.
  std::string File(const std::string& name) {
    std::ifstream f(app.dataDir() + "/" + name);
    std::string s;
    std::getline(f, s);
    return s;
  }

  TestApp app;
  AnalyticsManager* manager = nullptr;
};
}  // namespace

TEST_F(AnalyticsTest, EventsBeforeReadyAreLostThenWrittenAsJsonLines) {
  AnalyticsManager::Log("ClickShop", "orientation", "portrait");
  Ready();
  ASSERT_TRUE(AnalyticsManager::available);
  EXPECT_EQ(AnalyticsManager::dependencyStatus, DependencyStatus::Available);
  AnalyticsManager::Log("ClickShopClose");
  AnalyticsManager::Log("Sold", "message", "3,1.5");

  const std::string id = AnalyticsManager::id();
  EXPECT_TRUE(LocalAnalytics::IsUuid(id)) << id;
  // The groups of a UUID are 8-4-4-4-12 characters long, so index 8 + 1 + 4 + 1 = 14 is the first
  // digit of the third group, which holds the version.
  EXPECT_EQ(id[14], '4');  // a random (version 4) UUID
  EXPECT_EQ(File("analytics_id"), id);

  const auto lines = Lines();
  // Two user properties are written on becoming ready, then the two events logged afterwards.
  // ClickShop came too early and is not among them.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["property"], "systemLanguage");
  EXPECT_EQ(lines[0]["value"], "ja");
  EXPECT_EQ(lines[1]["property"], "id");
  EXPECT_EQ(lines[1]["value"], id);
  EXPECT_EQ(lines[2]["name"], "ClickShopClose");
  EXPECT_FALSE(lines[2].contains("param"));
  EXPECT_EQ(lines[3]["name"], "Sold");
  EXPECT_EQ(lines[3]["param"], "message");
  EXPECT_EQ(lines[3]["value"], "3,1.5");
  for (auto& l : lines) EXPECT_EQ(l["time"].get<std::string>().size(), 28u) << l;  // ISO, UTC, "Z"
}

TEST_F(AnalyticsTest, InstanceIdIsKeptAndADamagedOneReplaced) {
  { std::ofstream(app.dataDir() + "/analytics_id") << "6f1c2a1e-8d7b-4c3a-9f00-0123456789ab\n"; }
  Ready();
  EXPECT_EQ(AnalyticsManager::id(), "6f1c2a1e-8d7b-4c3a-9f00-0123456789ab");

  // The stream is a temporary, closed at the end of this statement, so the damaged id is on disk
  // before the SDK is asked again.
  std::ofstream(app.dataDir() + "/analytics_id") << "not-an-id\n";
  std::string replaced;
  // The callback writes to a local variable from outside this function's flow, so replaced may be
  // read only after WaitIdle.
  LocalAnalytics::Get().GetAnalyticsInstanceIdAsync([&](std::string id) { replaced = id; });
  LocalAnalytics::Get().WaitIdle();
  EXPECT_TRUE(LocalAnalytics::IsUuid(replaced));
  EXPECT_EQ(File("analytics_id"), replaced);
}

TEST_F(AnalyticsTest, UnavailableSdkDropsEverythingForTheRun) {
  // The status is forced before the first Initialize because a second call does not repeat the
  // check, which the single logged message below confirms.
  LocalAnalytics::Get().ForceDependencyStatus(DependencyStatus::UnavailableMissing);
  Ready();
  AnalyticsManager::instance()->Initialize();  // once per run
  LocalAnalytics::Get().WaitIdle();
  app.Step();
  EXPECT_FALSE(AnalyticsManager::available);
  EXPECT_EQ(AnalyticsManager::dependencyStatus, DependencyStatus::UnavailableMissing);
  EXPECT_EQ(app.CountLogged("Could not resolve all analytics dependencies"), 1);
  AnalyticsManager::Log("ClickOption");
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(AnalyticsManager::id(), "");
}
