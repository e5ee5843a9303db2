// A new player from the first start to the end of the tutorial, pressing the screen by path and tapping
// the tank, with and without a synchronised clock; and the phase table's odd saves.
#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "screens/fish_select_popup.h"
#include "screens/hand_instruction.h"
#include "screens/main_screen_fixture.h"
#include "text/language_helper.h"

namespace {
class TutorialTest : public MainScreenFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void Prepare() override {
    if (GetParam()) Synchronise();
  }
  bool ChooserOpen() const { return Scene::instance()->FindObjectOfType<FishSelectPopup>() != nullptr; }
};

class NewSaveTest : public MainScreenFixture {
 protected:
  void Prepare() override {}
};
}  // namespace

TEST_P(TutorialTest, FromTheInstructionToTheEndPaysBothBonusesOnlyWithTheTrustedClock) {
  const bool synced = GetParam();
  WaitPopup();
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::Instruction));
  EXPECT_FALSE(Visible("menu")) << "no menu before a fish is chosen";
  TapTank();
  EXPECT_EQ(EatenPellet::made, 0);

  Click("btnOK");
  ASSERT_TRUE(ChooserOpen());
  // Below the popup window, which stays the canvas's last child.
  EXPECT_EQ(canvas->GetChild(canvas->childCount() - 1), popup->gameObject());
  EXPECT_EQ(canvas->GetChild(canvas->childCount() - 2)->name(), "FishSelectPopup");
  app.RunSeconds(0.6);
  for (int id = 0; id < DataManager::FISH_TYPE_NUM; ++id) {
    GameObject* label =
        Find("FishSelectPopup/container/Scroll View/Viewport/content/Button" + std::to_string(id) + "/Text");
    ASSERT_NE(label, nullptr) << id;
    EXPECT_EQ(label->GetComponent<Text>()->text, LanguageHelper::GetFishName(id));
  }

  // No keeps the chooser; Yes takes the fish.
  Click("content/Button3");
  EXPECT_TRUE(PopupWindow::isActive());
  EXPECT_TRUE(popup->thumbnail->gameObject()->activeSelf());
  Click("btnCancel");
  EXPECT_TRUE(ChooserOpen());
  EXPECT_TRUE(DataManager::player_fish_list.empty());
  Click("content/Button3");
  Click("btnOK");
  app.Step(2);
  EXPECT_FALSE(ChooserOpen());
  ASSERT_EQ(DataManager::player_fish_list.size(), 1u);
  EXPECT_EQ(DataManager::player_fish_list[0]->fish_type_id, 3);
  EXPECT_EQ(DataManager::tutorial_status.Get(), P1_CLEAN_UP);
  WaitPopup();
  Click("btnOK");  // "You got a ..." brings up the status panel and the menu
  app.RunSeconds(1.0);
  EXPECT_TRUE(Visible("menu/cleanup"));
  EXPECT_TRUE(Visible("status"));
  EXPECT_EQ(manager->prompts.promptStatus, 1);
  EXPECT_TRUE(Visible("status/handClean"));
  TapTank();
  EXPECT_EQ(EatenPellet::made, 0) << "no feeding while cleaning is the lesson";

  Click("menu/cleanup");
  EXPECT_FALSE(Visible("status/handClean"));
  WaitPopup();
  EXPECT_EQ(OkCaption(), LanguageHelper::GetText(synced ? TextType::BtnClaim : TextType::BtnClose));
  Click("btnOK");
  EXPECT_EQ(DataManager::tutorial_status.Get(), P2_FEED);
  app.RunSeconds(1.5);
  EXPECT_EQ(manager->prompts.promptStatus, 2);
  EXPECT_TRUE(Visible("status/handFeed"));

  // A new save's fish are half full: three pellets of 20 fill them up.
  for (int i = 0; i < 3 && !PopupWindow::isActive(); ++i) TapTank();
  EXPECT_EQ(EatenPellet::made, 3);
  EXPECT_EQ(static_cast<int>(DataManager::satiety_rate), 100);
  WaitPopup();
  EXPECT_EQ(OkCaption(), LanguageHelper::GetText(synced ? TextType::BtnClaim : TextType::BtnClose));
  Click("btnOK");
  EXPECT_EQ(DataManager::tutorial_status.Get(), P3_END);
  EXPECT_EQ(static_cast<int>(DataManager::UserGold), synced ? 600 : 0);
  EXPECT_EQ(static_cast<int>(DataManager::reviewAsked), 0) << "the first day asks for no review";
  app.RunSeconds(2.0);
  EXPECT_NEAR(DataManager::UserGoldView, synced ? 600 : 0, 0.5) << "the counter has caught up";
  EXPECT_FALSE(Visible("status/handFeed"));
  EXPECT_FALSE(Visible("status/handClean"));
}

INSTANTIATE_TEST_SUITE_P(Clock, TutorialTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Synchronised" : "DeviceClockOnly"; });

TEST_F(NewSaveTest, APhaseZeroSaveThatOwnsAFishGoesOnToCleaningWhenTheInstructionCloses) {
  // The first fish was stored but the phase after it was not (the app stopped in between).
  WaitPopup();
  DataManager::AddPlayerFish(5, DateTime::Now(), 1);
  Click("btnOK");
  app.RunSeconds(0.5);
  EXPECT_EQ(Scene::instance()->FindObjectOfType<FishSelectPopup>(), nullptr);
  EXPECT_EQ(DataManager::tutorial_status.Get(), P1_CLEAN_UP);
  EXPECT_TRUE(Visible("menu"));
  EXPECT_TRUE(Visible("status"));
}

TEST_F(NewSaveTest, NeverSeesTheWhatsNewTextOfTheInstalledVersion) {
  WaitPopup();
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::Instruction));
  EXPECT_EQ(DataManager::whatsNewVersion.Get(), Application::version());
}

TEST_F(NewSaveTest, BackKeyOnTheConfirmationAnswersNo) {
  WaitPopup();
  Click("btnOK");
  app.RunSeconds(0.6);
  Click("content/Button7");
  Back();
  EXPECT_FALSE(PopupWindow::isActive());
  EXPECT_TRUE(DataManager::player_fish_list.empty());
  EXPECT_NE(Scene::instance()->FindObjectOfType<FishSelectPopup>(), nullptr);
}

TEST_F(NewSaveTest, TheChooserFitsItsPanelToARotation) {
  WaitPopup();
  Click("btnOK");
  app.RunSeconds(0.6);
  RectTransform* container = Find("FishSelectPopup/container")->rectTransform();
  EXPECT_EQ(container->sizeDelta, Vector2(978, 1660));
  app.device().SetWindowSize(960, 540);
  app.Step(3);
  // Clear of the landscape screen's top and bottom edges, so the last row of fish stays in view.
  EXPECT_EQ(container->sizeDelta, Vector2(978, 1000));
}

// The chooser is a new player's first screen: every name stays inside its own cell (shrunk, or on two
// lines), so no name runs into its neighbour's, in both languages and orientations.
TEST_F(NewSaveTest, EveryNameOfTheChooserFitsItsCell) {
  WaitPopup();
  Click("btnOK");
  app.RunSeconds(0.6);
  for (const char* language : {"en", "ja"}) {
    DataManager::language = language;
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{960, 540}}) {
      app.device().SetWindowSize(w, h);
      app.Step(3);
      for (int id = 0; id < DataManager::FISH_TYPE_NUM; ++id) {
        SCOPED_TRACE(std::string(language) + " " + std::to_string(w) + " " + LanguageHelper::GetFishName(id));
        Text* t = Find("FishSelectPopup/container/Scroll View/Viewport/content/Button" + std::to_string(id) + "/Text")
                      ->GetComponent<Text>();
        t->text = LanguageHelper::GetFishName(id);
        const Rect cell = t->rectTransform()->rect();
        const TextLayout& l = t->layout();
        EXPECT_LE(l.contentWidth, cell.width + 0.5f);
        EXPECT_LE(l.contentHeight, cell.height + 0.5f);
        EXPECT_FALSE(l.brokeWord);
        EXPECT_GE(t->fontSize * t->fittedScale(), 24) << "still readable";
      }
    }
  }
}
