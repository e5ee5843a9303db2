/*
 * Drives the review prompt, the banner for the other game and the tracking status through a
 * scripted device. SetUp builds the services and a canvas in one scene and steps once so that they
 * start. Clicks are scheduled on the device by object path, and the addresses it was asked to open
 * are then compared. Texts and pictures are checked by changing DataManager::language before the
 * object is shown.
 */
#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/threads/main_loop_queue.h"
#include "platform/review/review_prompt.h"
#include "platform/ui/ui.h"
#include "services/att_manager.h"
#include "services/my_review_manager.h"
#include "services/reefling_banner.h"
#include "services/services_builder.h"
#include "state/data_manager.h"
#include "support/test_app.h"

namespace {
class ReviewAndBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.scene().Build([this] {
      ServicesBuilder::Build();
      canvas = UiFactory::CreateCanvas("Canvas");
    });
    app.Step();
  }
  // Scheduling alone does nothing; the click is carried out during the two frames stepped here, so
  // callers can check its effect at once.
  void Click(const std::string& path) {
    ScriptedDevice::Event e;
    e.kind = "click";
    e.text = path;
    app.device().Schedule(e);
    app.Step(2);
  }
  TestApp app;
  GameObject* canvas = nullptr;
};
}  // namespace

TEST_F(ReviewAndBannerTest, TheReviewPromptOffersTheStorePageAndEndsEitherWay) {
  Settings::Get().storeUrl = "https://apps.example.org/pondrel";
  for (const char* button : {"btnRate", "btnLater"}) {
    SCOPED_TRACE(button);
    MyReviewManager::instance()->RequestReview();
    // The prompt is not expected at once after the request, so three frames pass before it is
    // looked for.
    app.Step(3);
    ASSERT_NE(ReviewPrompt::current(), nullptr);
    Click(std::string("ReviewPrompt/window/") + button);
    EXPECT_EQ(ReviewPrompt::current(), nullptr);
  }
  // Two rounds leave a single address, so btnLater closes the prompt without opening the page.
  EXPECT_EQ(app.device().openedUrls(), std::vector<std::string>{"https://apps.example.org/pondrel"});
}

// The prompt speaks the player's language: its message and buttons come from the text tables.
TEST_F(ReviewAndBannerTest, TheReviewPromptIsInThePlayersLanguage) {
  // Needed for a prompt to appear at all: with an empty address the request ends with a log line.
  Settings::Get().storeUrl = "https://apps.example.org/pondrel";
  const struct {
    const char* language;
    const char* message;
    const char* rate;
    const char* later;
  } cases[] = {
      {"ja", "アプリの評価をして頂けますか？\n\nたくさん星をいただけると\n作者のやる気がアップします。", "評価する",
       "あとで"},
      {"en", "Would you like to leave a review?", "Rate Pondrel", "Not now"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    DataManager::language = c.language;
    MyReviewManager::instance()->RequestReview();
    app.Step(3);
    ASSERT_NE(ReviewPrompt::current(), nullptr);
    GameObject* window = ReviewPrompt::current()->gameObject()->FindChild("window");
    // Paths are relative to the prompt's window, unlike the full paths given to Click.
    auto text = [&](const char* path) { return window->FindChild(path)->GetComponent<Text>()->text; };
    EXPECT_EQ(text("Text"), c.message);
    EXPECT_EQ(text("btnRate/Text"), c.rate);
    EXPECT_EQ(text("btnLater/Text"), c.later);
    // Closes the prompt, so the next round gets a new one built in its own language.
    Click("ReviewPrompt/window/btnLater");
  }
}

TEST_F(ReviewAndBannerTest, WithoutAStorePageTheReviewRequestStopsQuietly) {
  // Set explicitly, so the result does not depend on the default settings.
  Settings::Get().storeUrl = "";
  MyReviewManager::instance()->RequestReview();
  app.Step(3);
  EXPECT_EQ(ReviewPrompt::current(), nullptr);
  EXPECT_TRUE(app.Logged("Review: no store page"));
}

TEST_F(ReviewAndBannerTest, TheBannerShowsThePictureOfTheLanguageAndOpensTheOtherGame) {
  Settings::Get().reeflingUrl = "https://apps.example.org/reefling";
  for (const auto& [language, picture] : {std::pair{"en", "reefling_en"}, std::pair{"ja", "reefling_ja"}}) {
    SCOPED_TRACE(language);
    DataManager::language = language;
    ReeflingBanner* banner = ReeflingBanner::Create(canvas);
    app.Step();
    EXPECT_EQ(banner->bannerImage->sprite->name(), picture);
    banner->gameObject()->SetActive(false);
    // The pair holds plain character pointers, so one side is made a std::string to compare the
    // letters and not the addresses.
    DataManager::language = std::string(language) == "en" ? "ja" : "en";
    banner->gameObject()->SetActive(true);  // shown again: the picture follows the language
    // No frame is stepped after the banner is activated again, so the picture must be chosen
    // during SetActive itself.
    EXPECT_NE(banner->bannerImage->sprite->name(), picture);
    GameObject::Destroy(banner->gameObject());
    // The frame lets the destruction finish, so that the click by path further down meets just the
    // last banner.
    app.Step();
  }
  ReeflingBanner::Create(canvas);
  app.Step();
  Click("Canvas/ReeflingBanner");
  // The banners in the loop were never clicked, so the one address comes from this last click.
  EXPECT_EQ(app.device().openedUrls(), std::vector<std::string>{"https://apps.example.org/reefling"});
}

TEST_F(ReviewAndBannerTest, TheTrackingStatusIsAlwaysUnknown) {
  // The status is a fixed -1, with nothing asked of the device beforehand.
  EXPECT_EQ(AttManager::instance()->GetAttStatus(), -1);
}
