// The main screen's frame step as a returning player meets it: feeding by tap, the status line, the care
// prompts, the back key, clock mode and the daily bonuses.
#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "screens/main_screen_fixture.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {
using MainScreenTest = MainScreenFixture;

// A clean tank of full fish, so the prompts start hidden.
class PromptTest : public MainScreenFixture {
 protected:
  void Prepare() override {
    ReturningPlayer();
    DataManager::cleanup_date = DateTime::Now();
    DataManager::feed_date = DateTime::Now();
  }
};

class SynchronisedTest : public MainScreenFixture {
 protected:
  void Prepare() override {
    ReturningPlayer();
    Synchronise();
  }
};
}  // namespace

TEST_F(MainScreenTest, OnlyAShortTapOnTheOpenTankDropsFood) {
  app.RunSeconds(1.0);
  struct Case {
    const char* what;
    float hold;
    int pellets;
  };
  for (const Case& c :
       {Case{"tap", 0, 1}, Case{"held 0.8 s", 0.8f, 1}, Case{"held 1 s", 1.0f, 0}, Case{"held 1.5 s", 1.5f, 0}}) {
    SCOPED_TRACE(c.what);
    EatenPellet::made = 0;
    Press(270, 520, c.hold);
    EXPECT_EQ(EatenPellet::made, c.pellets);
  }
  // The release that ends a press on a popup button drops nothing either.
  UIManager::ShowMessage("hello", 0, PopupWindow::DEFAULT_HEIGHT, nullptr);
  WaitPopup();
  EatenPellet::made = 0;
  Click("btnOK");
  app.Step(3);
  EXPECT_FALSE(PopupWindow::isActive());
  EXPECT_EQ(EatenPellet::made, 0);
  // Nor one on a menu button (the clock button leaves the tank open).
  Click("menu/clock");
  Click("menu/clock");
  EXPECT_EQ(EatenPellet::made, 0);
}

TEST_F(MainScreenTest, ATapMakesARippleAndTheFeedingSoundAtTheFinger) {
  audio.ClearPlays();
  TapTank();
  EXPECT_EQ(EatenPellet::made, 1);
  EXPECT_NE(Find("ripple"), nullptr);
  int feed = 0;
  for (const auto& p : audio.plays()) feed += p.clip == "clip7";
  EXPECT_EQ(feed, 1);
  app.RunSeconds(1.0);
  EXPECT_EQ(Find("ripple"), nullptr) << "the ripple removes itself";
}

TEST_F(MainScreenTest, StatusLineShowsDayGoldSizeCleannessAndSatiety) {
  DataManager::language = "en";
  manager->OnLanguageChanged();
  struct Case {
    float goldView;
    float minMM, maxMM;
    const char* gold;
    const char* size;
  };
  for (const Case& c : {Case{12.5f, 40, 40, "12", "40.0"}, Case{13.5f, 40, 52.5f, "14", "40.0~52.5"},
                        Case{0.4f, 41.04f, 41.0f, "0", "41.0"}}) {
    DataManager::UserGoldView = c.goldView;
    FishData::min_mm = c.minMM;
    FishData::max_mm = c.maxMM;
    int clean = 0, full = 0;
    const std::string line = manager->prompts.FormatStatus(clean, full);
    const std::string want = CompositeFormat::Format(LanguageHelper::GetText(TextType::StatusText), 1,
                                                     std::string(c.gold), std::string(c.size), clean, full);
    EXPECT_EQ(line, want) << c.gold;
  }
  // A first day in the future (the device clock was turned back) reads as day 1.
  DataManager::Reset();
  DataManager::Open(app.dataDir());
  DataManager::start_time = DateTime::Now().AddDays(3);
  int clean = 0, full = 0;
  EXPECT_NE(manager->prompts.FormatStatus(clean, full).find("Day</color> 1\n"), std::string::npos);
}

TEST_F(PromptTest, FollowCleannessAndSatietyAndTheCleaningPromptWins) {
  const auto now = DateTime::Now();
  EXPECT_EQ(manager->prompts.promptStatus, 0);
  // Feeding wanted (satiety 40), tank clean: the feeding prompt fades in after 0.5 s.
  DataManager::cleanup_date = now;
  DataManager::satiety_rate = 40;
  app.Step(2);
  EXPECT_EQ(manager->prompts.promptStatus, 2);
  EXPECT_TRUE(manager->prompts.promptShowed);
  EXPECT_EQ(manager->promptText->text, LanguageHelper::GetText(TextType::PromptFeeding));
  app.RunSeconds(1.0);
  EXPECT_NEAR(manager->promptText->color.a, 1, 1e-3);
  EXPECT_FALSE(Visible("status/handFeed")) << "no pointing hand once the tutorial is over";

  // Now the water is dirty too: the feeding prompt fades out first, the cleaning prompt follows.
  DataManager::cleanup_date = now.AddDays(-4);
  app.Step(1);
  EXPECT_FALSE(manager->prompts.promptShowed);
  EXPECT_EQ(manager->prompts.promptStatus, 2) << "still fading out";
  app.RunSeconds(0.2);
  EXPECT_EQ(manager->prompts.promptStatus, 2);
  app.RunSeconds(0.2);
  EXPECT_EQ(manager->prompts.promptStatus, 1);
  EXPECT_EQ(manager->promptText->text, LanguageHelper::GetText(TextType::PromptCleaning));

  // Cleanness 51-99 keeps the decision; only a clean tank takes the cleaning prompt away.
  DataManager::cleanup_date = now.AddDays(-2);
  app.RunSeconds(0.5);
  EXPECT_EQ(manager->prompts.promptStatus, 1);
  DataManager::cleanup_date = now;
  DataManager::satiety_rate = 100;
  app.RunSeconds(0.5);
  EXPECT_EQ(manager->prompts.promptStatus, 0);
  EXPECT_FALSE(Visible("status/promptText"));
}

// Cleaning while the fish are hungry: the cleaning prompt goes as soon as the water is clean, long before
// the cleaning popup (2.7 s), and the feeding prompt takes its place.
TEST_F(PromptTest, TheCleaningPromptGoesOnceTheWaterIsClean) {
  const auto now = DateTime::Now();
  DataManager::cleanup_date = now.AddDays(-4);
  DataManager::satiety_rate = 40;
  app.RunSeconds(1.0);
  ASSERT_EQ(manager->prompts.promptStatus, 1);
  Click("menu/cleanup");
  app.Step(1);
  EXPECT_FALSE(manager->prompts.promptShowed);
  app.RunSeconds(1.0);
  EXPECT_EQ(popup->cg->alpha, 0) << "the cleaning popup is still to come";
  EXPECT_EQ(manager->prompts.promptStatus, 2);
  EXPECT_EQ(manager->promptText->text, LanguageHelper::GetText(TextType::PromptFeeding));
}

TEST_F(MainScreenTest, BackKeyGoesToThePopupThenSettingsThenShopThenQuit) {
  // Popup first, even with the settings open.
  manager->OnClickOptions(true);
  UIManager::ShowMessage("hello", 0, PopupWindow::DEFAULT_HEIGHT, nullptr);
  Back();
  EXPECT_FALSE(PopupWindow::isActive());
  EXPECT_TRUE(Options::isActive);
  manager->OnClickShop(true);
  Back();
  EXPECT_FALSE(Options::isActive);
  EXPECT_TRUE(Shop::isActive);
  Back();
  EXPECT_FALSE(Shop::isActive);
  app.RunSeconds(0.5);
  EXPECT_TRUE(Visible("menu"));
  Back();
  ASSERT_TRUE(PopupWindow::isActive());
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::MessageConfirmQuit));
  Back();  // Cancel is shown: the back key answers it
  EXPECT_FALSE(Application::quitRequested());
  Back();
  Click("btnOK");
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(MainScreenTest, ClockModeSwapsThePanelsAndATapLeavesItOnlyAfterThreeTenths) {
  Click("menu/clock");
  EXPECT_TRUE(DataManager::isClockMode);
  app.RunSeconds(0.4);
  EXPECT_FALSE(Visible("menu"));
  EXPECT_FALSE(Visible("status"));
  EXPECT_TRUE(Visible("clock/ClockText"));
  EXPECT_EQ(Find("clock/ClockText")->GetComponent<Text>()->text.size(), 11u);  // "MM-dd HH:mm"

  // A tap right after a toggle stays in clock mode.
  manager->OnClickMenuClock(true);  // out
  manager->OnClickMenuClock(true);  // and in again, now
  TapTank();
  EXPECT_TRUE(DataManager::isClockMode);
  app.RunSeconds(0.4);
  TapTank();
  EXPECT_FALSE(DataManager::isClockMode);
  app.RunSeconds(0.4);
  EXPECT_TRUE(Visible("menu"));
  EXPECT_FALSE(Visible("clock"));

  // The back key leaves clock mode instead of asking to quit.
  Click("menu/clock");
  Back();
  EXPECT_FALSE(DataManager::isClockMode);
  EXPECT_FALSE(PopupWindow::isActive());
}

TEST_F(MainScreenTest, ClockModeIsStoredAndComesBackAtTheNextStart) {
  Click("menu/clock");
  EXPECT_TRUE(DataManager::isClockMode.Get());
  DataManager::Reset();
  DataManager::Open(app.dataDir());
  EXPECT_TRUE(DataManager::isClockMode.Get());
}

TEST_F(MainScreenTest, BatteryBarWidthAndLabelFollowTheDevice) {
  Click("menu/clock");
  struct Case {
    float level;
    BatteryStatus status;
    float width;
    bool charging;
    const char* label;
  };
  for (const Case& c : {Case{0.375f, BatteryStatus::Discharging, 28, false, "38% "},
                        Case{0.39f, BatteryStatus::Charging, 30, true, "39% Charging"},
                        Case{0.05f, BatteryStatus::Full, 8, true, "5% Charging"},
                        Case{0.85f, BatteryStatus::Charging, 65, true, "85% Charging"},
                        Case{-1, BatteryStatus::Unknown, 8, false, ""}}) {
    SCOPED_TRACE(c.level);
    app.device().SetBattery(c.level, c.status);
    app.Step(1);
    EXPECT_FLOAT_EQ(manager->batteryRT->sizeDelta.x, c.width);
    EXPECT_FLOAT_EQ(manager->batteryRT->sizeDelta.y, 32);
    EXPECT_EQ(manager->chargingObject->activeSelf(), c.charging);
    if (c.level >= 0) {
      EXPECT_EQ(Find("clock/ClockText/battery/level")->GetComponent<Text>()->text, c.label);
    }
    // No battery (a desktop): no battery drawn at all, never an empty one.
    EXPECT_EQ(Find("clock/ClockText/battery")->activeSelf(), c.level >= 0);
  }
}

TEST_F(SynchronisedTest, ASecondCleaningTheSameDayPaysNothingAndReadsClose) {
  Click("menu/cleanup");
  WaitPopup();
  EXPECT_EQ(OkCaption(), LanguageHelper::GetText(TextType::BtnClaim));
  EXPECT_NE(PopupText().find("300G"), std::string::npos);
  // Stored as soon as the day is used up; the counter counts up once the popup is gone.
  EXPECT_EQ(static_cast<int>(DataManager::UserGold), 300);
  app.RunSeconds(0.5);
  EXPECT_EQ(static_cast<float>(DataManager::UserGoldView), 0.f);
  Click("btnOK");
  app.RunSeconds(2.0);
  EXPECT_EQ(static_cast<float>(DataManager::UserGoldView), 300.f);

  Click("menu/cleanup");
  WaitPopup();
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::MessageCleanUp));
  EXPECT_EQ(OkCaption(), LanguageHelper::GetText(TextType::BtnClose));
  Click("btnOK");
  EXPECT_EQ(static_cast<int>(DataManager::UserGold), 300);
}

TEST_F(SynchronisedTest, ABonusSurvivesAPopupThatNeverClosesByItsButton) {
  // A cleaning while its popup waits does nothing (the first one's record would be lost).
  manager->OnClickCleanup();
  manager->OnClickCleanup();
  EXPECT_EQ(static_cast<int>(DataManager::UserGold), 300);
  // Another popup replaces the feeding popup before it is closed: the day's gold is kept all the same.
  DataManager::satiety_rate = 100;
  Click("btnOK");
  manager->ShowFeedBonus();
  UIManager::ShowMessage("replaced", 0, PopupWindow::DEFAULT_HEIGHT, nullptr);
  EXPECT_EQ(static_cast<int>(DataManager::UserGold), 600);
  manager->ShowFeedBonus();
  EXPECT_EQ(static_cast<int>(DataManager::UserGold), 600) << "once per day";
}

TEST_F(SynchronisedTest, TheReviewIsAskedOnceFromTheSecondDayOfPlay) {
  DataManager::start_time = TrustedTime::currentDate().AddDays(-1);
  ASSERT_EQ(CalendarDaysBetween(DataManager::start_time.Get(), TrustedTime::currentDate()), 1);
  manager->OnClickCleanup();
  WaitPopup();
  Click("btnOK");
  EXPECT_EQ(static_cast<int>(DataManager::reviewAsked), 2);
}

TEST_F(MainScreenTest, GrowthIsAnnouncedOnceNothingCoversTheTank) {
  UIManager::ShowMessage("busy", 0, PopupWindow::DEFAULT_HEIGHT, nullptr);
  UIManager::showGlowSizeFlag = 1.25f;
  app.Step(3);
  EXPECT_EQ(PopupText(), "busy");
  Click("btnOK");
  app.Step(1);
  EXPECT_EQ(UIManager::showGlowSizeFlag, 0.f);
  EXPECT_EQ(PopupText(), CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageGrewUp), 1.25f));
  EXPECT_FALSE(popup->btnReward->gameObject()->activeSelf()) << "no video is ready";
}

TEST_F(MainScreenTest, ShopAndSettingsReplaceTheMenuAndHandItBack) {
  for (const char* button : {"menu/shop", "menu/options"}) {
    SCOPED_TRACE(button);
    Click(button);
    EXPECT_TRUE(Shop::isActive || Options::isActive);
    EXPECT_FALSE(Visible("menu"));
    EXPECT_FALSE(Visible("status"));
    TapTank();
    EXPECT_EQ(EatenPellet::made, 0);
    Click(std::string(button) == "menu/shop" ? "Shop/container/BtnBack" : "Options/container/BtnBack");
    EXPECT_FALSE(Shop::isActive || Options::isActive);
    app.RunSeconds(0.5);
    EXPECT_TRUE(Visible("menu"));
    EXPECT_NEAR(manager->menuCG->alpha, 1, 1e-3);
  }
}

TEST_F(MainScreenTest, MenuCaptionsFollowTheLanguage) {
  for (const char* lang : {"ja", "en"}) {
    DataManager::language = lang;
    manager->OnLanguageChanged();
    EXPECT_EQ(Find("menu/cleanup/Text")->GetComponent<Text>()->text, LanguageHelper::GetText(TextType::BtnCleanUp));
    EXPECT_EQ(Find("menu/clock/Text")->GetComponent<Text>()->text, LanguageHelper::GetText(TextType::BtnClock));
    EXPECT_EQ(manager->prompts.statusStr, LanguageHelper::GetText(TextType::StatusText));
  }
}

namespace {
class WhatsNewTest : public MainScreenFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void Prepare() override {
    ReturningPlayer();
    if (GetParam()) DataManager::whatsNewVersion = "0.0.0-earlier";
    DataManager::reward_watch_count = 3;
  }
};
}  // namespace

TEST_P(WhatsNewTest, ShownOnceAfterAnUpdateWithTodaysVideoCountBackToZero) {
  const bool updated = GetParam();
  WaitPopup(1.0);
  EXPECT_EQ(PopupWindow::isActive(), updated);
  if (updated) {
    EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::WhatsNew));
  }
  EXPECT_EQ(DataManager::whatsNewVersion.Get(), Application::version());
  EXPECT_EQ(static_cast<int>(DataManager::reward_watch_count), updated ? 0 : 3);
  EXPECT_TRUE(Visible("menu")) << "a returning player gets the stored mode's panels at once";
}

INSTANTIATE_TEST_SUITE_P(Version, WhatsNewTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Updated" : "Same"; });

namespace {
class DamagedSaveTest : public MainScreenFixture {
 protected:
  void Prepare() override {
    ReturningPlayer();
    DataManager::tutorial_status = static_cast<TUTORIL_STATUS>(7);
    DataManager::UserGold = -50;
    DataManager::AddPlayerFish(40, DateTime::Now(), 1);
    DataManager::SavePlayerFishList();
  }
};
}  // namespace

TEST_F(DamagedSaveTest, OutOfRangeValuesAreLoggedAndPlayGoesOn) {
  EXPECT_EQ(DataManager::tutorial_status.Get(), P3_END);
  EXPECT_EQ(static_cast<int>(DataManager::UserGold), 0);
  EXPECT_TRUE(app.Logged("tutorial_status 7 is out of range"));
  app.RunSeconds(0.5);
  EXPECT_TRUE(Visible("menu"));
  EXPECT_NE(manager->statsText->text.find("40.0"), std::string::npos) << "the unknown kind is left out of the size";
  TapTank();
  EXPECT_EQ(EatenPellet::made, 1);
}

namespace {
struct AutoFeedCase {
  TUTORIL_STATUS phase;
  int autoFeed;
  bool popup;
  int pellets;  // in the first 7 s
};
void PrintTo(const AutoFeedCase& c, std::ostream* os) {
  *os << "phase " << c.phase << ", AutoFeed " << c.autoFeed << (c.popup ? ", a popup open" : "");
}
class AutoFeedTest : public MainScreenFixture, public ::testing::WithParamInterface<AutoFeedCase> {
 protected:
  void Prepare() override {
    ReturningPlayer();
    DataManager::tutorial_status = GetParam().phase;
    DataManager::AutoFeed = GetParam().autoFeed;
  }
};
}  // namespace

TEST_P(AutoFeedTest, APelletFallsAfterFiveSecondsOnlyOnceTheTutorialIsOverAndTheTankIsOpen) {
  if (GetParam().popup) UIManager::ShowMessage("covered", 0, PopupWindow::DEFAULT_HEIGHT, nullptr);
  EatenPellet::made = 0;
  app.RunSeconds(7);
  EXPECT_EQ(EatenPellet::made, GetParam().pellets);
  if (GetParam().pellets == 0) return;
  // Automatic feeding keeps the fish at 80 or more, so that pellet filled them: the feeding popup covers
  // the tank, and no pellet falls while it is open.
  EXPECT_TRUE(PopupWindow::isActive());
  app.RunSeconds(6);
  EXPECT_EQ(EatenPellet::made, 1);
  Click("btnOK");  // more than 5 s since the last pellet: the next falls at once
  EXPECT_EQ(EatenPellet::made, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutoFeedTest,
                         ::testing::Values(AutoFeedCase{P3_END, 2, false, 1}, AutoFeedCase{P3_END, 1, false, 0},
                                           AutoFeedCase{P2_FEED, 2, false, 0}, AutoFeedCase{P3_END, 2, true, 0}),
                         [](const auto& info) {
                           const AutoFeedCase& c = info.param;
                           return "Phase" + std::to_string(c.phase) + "AutoFeed" + std::to_string(c.autoFeed) +
                                  (c.popup ? "UnderAPopup" : "");
                         });

TEST_F(MainScreenTest, ATapThatCannotBePlacedInTheTankDropsNothing) {
  GameObject::Destroy(GameObject::Find("Main Camera"));
  app.Step(1);
  audio.ClearPlays();
  TapTank();
  EXPECT_TRUE(app.Logged("ERROR:UIManager.Update ScreenToWorldPoint"));
  EXPECT_EQ(EatenPellet::made, 0);
  EXPECT_EQ(Find("ripple"), nullptr);
  EXPECT_TRUE(audio.plays().empty());
}
