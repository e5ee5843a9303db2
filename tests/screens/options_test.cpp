/*
 * Presses the rows of the settings panel by path and checks what a press leaves behind: the
 * caption, the stored DataManager value and the effect on sound, text scale, popup or device. The
 * OptionsTest cases start in English with one owned fish of kind 0 and drive the panel mostly
 * through Tap and ClickOption. Stored values are set before OpenOptions, so that the opening
 * captions can be checked against them. The last two tests use no screen: they check the support
 * mail link and the rule for which links a device opens.
 */
#include "screens/options.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "screens/contact_mail.h"
#include "screens/panel_fixture.h"
#include "screens/screens_hooks.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {

class OptionsTest : public PanelFixture {
 protected:
  void SetUp() override {
    // The base goes first: AddFish puts the fish in the tank only if the scene already holds a
    // BoidsManager.
    PanelFixture::SetUp();
    DataManager::language = "en";
    AddFish(0);
  }
  // Presses a row's button and returns its caption afterwards.
  std::string Tap(const std::string& row) {
    ClickOption(row + "/Button1");
    // If no Text sits at the path this is "<missing ...>", so a wrong row fails the comparison and
    // names its path.
    return OptionText(row + "/Button1/Text");
  }
  bool Usable(const std::string& row) const {
    // The row must exist and carry a Button, as neither lookup is checked for null.
    return At(std::string(kOptionsList) + row + "/Button1")->GetComponent<Button>()->interactable;
  }
};

TEST_F(OptionsTest, DecorationButtonsCycleThroughWhatIsOwned) {
  DataManager::SubstrateMax = 2;
  DataManager::PlantMax = 1;
  DataManager::bg_type = 7;
  OpenOptions();
  // The caption of entry 0, also expected further down from the deco row.
  const std::string none = LanguageHelper::GetSubstrateName(0);
  EXPECT_EQ(OptionText("floor/Button1/Text"), none);
  std::vector<int> seen;
  // Four presses over the states 0 to 2 pass the wrap once: 1, 2, 0, 1. They end on 1, so a
  // substrate is chosen when substrateObject is checked.
  for (int i = 0; i < 4; ++i) {
    const std::string caption = Tap("floor");
    seen.push_back(DataManager::substrate);
    EXPECT_EQ(caption, LanguageHelper::GetSubstrateName(seen.back()));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  EXPECT_TRUE(main->substrateObject->activeSelf());

  // 7 must be the last background for this press to give 0. A number outside the table counts as 0
  // and would step to 1, as 9 does in the test of stray values.
  EXPECT_EQ(Tap("bg"), LanguageHelper::GetBGName(0));
  EXPECT_EQ(DataManager::bg_type, 0);
  EXPECT_EQ(Tap("plant"), LanguageHelper::GetPlantName(1));
  EXPECT_EQ(Tap("plant"), LanguageHelper::GetPlantName(0));

  // Nothing bought: greyed, unusable, "None", and a press changes nothing.
  EXPECT_FALSE(Usable("deco"));
  EXPECT_EQ(At(std::string(kOptionsList) + "deco/Button1/Text")->GetComponent<Text>()->color, Options::lockedTextColor);
  EXPECT_EQ(Tap("deco"), none);
  EXPECT_EQ(DataManager::deco, 0);
}

TEST_F(OptionsTest, MusicStepsToSilenceAndBackWhileTheWaterKeepsPlaying) {
  DataManager::BGM = 5;
  DataManager::waterSound = true;
  // Runs on the BACKGROUND channel before the panel opens, so that the later checks can tell
  // whether stopping the music also stopped the water.
  sound->Play(SoundType::WATER, SoundManager::BACKGROUND);
  OpenOptions();
  EXPECT_EQ(OptionText("bgm/Button1/Text"), "Type 5");
  // After the last track comes 0, which is silence, and not track 1: 5 -> 0 -> 1.
  EXPECT_EQ(Tap("bgm"), "OFF");
  EXPECT_EQ(DataManager::BGM, 0);
  // Takes the SoundType values 1 to 5 as the music tracks; none of them may still play once BGM is
  // 0.
  for (int t = 1; t <= 5; ++t) EXPECT_FALSE(sound->isPlaying(static_cast<SoundType>(t)));
  EXPECT_TRUE(sound->isPlaying(SoundType::WATER));
  EXPECT_EQ(Tap("bgm"), "Type 1");
  EXPECT_TRUE(sound->isPlaying(SoundType::BGM1));
  EXPECT_TRUE(sound->isPlaying(SoundType::WATER));

  EXPECT_EQ(Tap("water"), "OFF");
  EXPECT_FALSE(sound->isPlaying(SoundType::WATER));
  EXPECT_EQ(Tap("water"), "ON");
  EXPECT_TRUE(sound->isPlaying(SoundType::WATER));
  // The switches stop and start single sounds; the listener's volume is still 1 after all the
  // presses.
  EXPECT_EQ(audio.listenerVolume(), 1);
}

TEST_F(OptionsTest, SwitchesToggleTheirStoredValue) {
  // For this row 1 is OFF and 2 is ON. The presses go 1 -> 2 -> 1 and do not pass through 0.
  DataManager::AutoFeed = 1;
  DataManager::NeverSleep = true;
  OpenOptions();
  EXPECT_EQ(OptionText("date/Button1/Text"), "ON");
  EXPECT_EQ(Tap("date"), "OFF");
  // Unlike a plain flag, the date row stores 0 for ON and -1 for OFF.
  EXPECT_EQ(DataManager::date_format, -1);
  EXPECT_EQ(Tap("date"), "ON");
  EXPECT_EQ(DataManager::date_format, 0);

  EXPECT_EQ(Tap("autoFeed"), "ON");
  EXPECT_EQ(DataManager::AutoFeed, 2);
  EXPECT_EQ(Tap("autoFeed"), "OFF");
  EXPECT_EQ(DataManager::AutoFeed, 1);

  EXPECT_EQ(Tap("sleep"), LanguageHelper::GetText(TextType::OptionsFollowOS));
  // Asks the device and not only the caption, since a press has to take effect at once.
  EXPECT_EQ(app.device().appliedSleepTimeout(), Screen::SystemSetting);
  EXPECT_EQ(Tap("sleep"), LanguageHelper::GetText(TextType::OptionsNeverSleep));
  EXPECT_EQ(app.device().appliedSleepTimeout(), Screen::NeverSleep);
  EXPECT_TRUE(DataManager::NeverSleep);
  // Two presses on each of three rows make six clicks; more sounds would not fail the test.
  EXPECT_GE(ClickSounds(), 6);
}

// Unchosen, the display's scale decides; each press steps 100 -> 125 -> 150 -> 100 % for every text at once.
TEST_F(OptionsTest, TextSizeFollowsTheDisplayUntilChosenThenCycles) {
  setenv("GDK_SCALE", "2", 1);
  Options::ApplyTextSize();
  // Cleared at once, so that the second ApplyTextSize no longer sees a scale of 2 and later tests
  // in this process do not inherit it.
  unsetenv("GDK_SCALE");
  EXPECT_FLOAT_EQ(Text::scale(), 1.5f) << "a GDK_SCALE=2 desktop starts at 150 %";
  Options::ApplyTextSize();
  EXPECT_FLOAT_EQ(Text::scale(), 1.f);
  OpenOptions();
  EXPECT_EQ(OptionText("textSize/Label"), "Text size");
  EXPECT_EQ(OptionText("textSize/Button1/Text"), "100%");
  EXPECT_EQ(Tap("textSize"), "125%");
  // The choice is stored in percent and applied as a factor: 125 gives 1.25.
  EXPECT_EQ(DataManager::TextSize, 125);
  EXPECT_FLOAT_EQ(Text::scale(), 1.25f);
  EXPECT_EQ(Tap("textSize"), "150%");
  EXPECT_FLOAT_EQ(Text::scale(), 1.5f);
  EXPECT_EQ(Tap("textSize"), "100%");
  EXPECT_EQ(DataManager::TextSize, 100);
  EXPECT_FLOAT_EQ(Text::scale(), 1.f);
}

TEST_F(OptionsTest, StoredChoicesOutsideTheirTablesShowAsNoneOrOffAndStepOnFromZero) {
  // With a maximum of 2 the valid substrates are 0 to 2, so the stored 9 lies outside.
  DataManager::SubstrateMax = 2;
  DataManager::substrate = 9;
  DataManager::bg_type = 9;
  DataManager::BGM = 7;
  DataManager::date_format = 5;
  OpenOptions();
  const std::string none = LanguageHelper::GetSubstrateName(0);
  EXPECT_EQ(OptionText("floor/Button1/Text"), none);
  EXPECT_EQ(OptionText("bg/Button1/Text"), none);
  EXPECT_EQ(OptionText("bgm/Button1/Text"), "OFF");
  EXPECT_EQ(OptionText("date/Button1/Text"), "OFF");
  // Shown, never stored over, until the player changes it.
  EXPECT_EQ(DataManager::substrate, 9);
  // The stray 9 counts as 0 for the step, so the press gives 1 and not 10 or 0.
  EXPECT_EQ(Tap("floor"), LanguageHelper::GetSubstrateName(1));
  EXPECT_EQ(Tap("bg"), LanguageHelper::GetBGName(1));
  EXPECT_EQ(Tap("bgm"), "Type 1");
  // Written behind the open panel's back, so SetBGMText has to be called to refresh the caption.
  DataManager::BGM = -3;
  options->SetBGMText();
  EXPECT_EQ(OptionText("bgm/Button1/Text"), "OFF");
  // A negative number also counts as 0: the next track is 1, not -2.
  EXPECT_EQ(Tap("bgm"), "Type 1");
}

TEST_F(OptionsTest, TheLanguageSwitchRelabelsBothScreensInTheSameFrame) {
  OpenOptions();
  EXPECT_EQ(OptionText("language/Button1/Text"), "English");
  const std::string englishHeader = OptionText("header2/Label");
  EXPECT_EQ(englishHeader, LanguageHelper::GetText(TextType::OptionsDecorations));
  options->OnClickLanguage();  // no frame in between
  EXPECT_EQ(DataManager::language.Get(), "ja");
  EXPECT_EQ(OptionText("language/Button1/Text"), "日本語 Japanese");
  // Both checks are needed. If the switch had changed nothing, the header would still equal
  // GetText, and only the comparison with the English text would fail.
  EXPECT_NE(OptionText("header2/Label"), englishHeader);
  EXPECT_EQ(OptionText("header2/Label"), LanguageHelper::GetText(TextType::OptionsDecorations));
  EXPECT_EQ(OptionText("contact/Button/Text"), "メールを送る");
  // rfind with start 0 can match only at the beginning, so this tests for a prefix and leaves out
  // the day and size behind the name.
  EXPECT_EQ(OptionText("fishRow0/Text").rfind(LanguageHelper::GetFishName(0), 0), 0u);
  // The fixture builds this button inactive and with an empty caption, so the switch has to reach
  // inactive buttons too.
  EXPECT_EQ(TextOf("menu/shop/Text"), LanguageHelper::GetText(TextType::BtnShop));
  EXPECT_EQ(TextOf("Options/container/BtnBack/Text"), "もどる");
  EXPECT_EQ(Tap("language"), "English");
  EXPECT_EQ(TextOf("menu/shop/Text"), "Shop");
}

TEST_F(OptionsTest, FishRowsShowDayAndSizeAndOnlyASecondFishCanBeSold) {
  // The row below shows 42.7 mm, which is 1.0675 times 40 mm.
  DataManager::player_fish_list.Get()[0]->body_scale = 1.0675f;
  OpenOptions();
  // The fish was added just now, so days count from 1 and not from 0.
  EXPECT_EQ(OptionText("fishRow0/Text"), LanguageHelper::GetFishName(0) + "\nDay 1, Size 42.7mm");
  // The only fish has no active Sell button, which keeps the player from selling the last one.
  EXPECT_FALSE(At(std::string(kOptionsList) + "fishRow0/Button")->activeSelf());
  EXPECT_EQ(At(std::string(kOptionsList) + "fishRow0")->GetSiblingIndex(), 1);

  AddFish(15);
  // The second fish arrives while the panel is open; its row is looked for after a new opening.
  options->Close();
  OpenOptions();
  for (const char* row : {"fishRow0", "fishRow1"}) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(At(std::string(kOptionsList) + row + "/Button")->activeSelf());
    EXPECT_EQ(OptionText(std::string(row) + "/Button/Text"), "Sell");
  }
  // The rows follow the order of the fish list: index 1 for the first fish, 2 for the second.
  EXPECT_EQ(At(std::string(kOptionsList) + "fishRow1")->GetSiblingIndex(), 2);
}

TEST_F(OptionsTest, SellingTakesTheFishOutPaysAndRebuildsTheRows) {
  AddFish(15);  // base price 1500: sells for 1000
  SetGold(100);
  OpenOptions();
  ClickOption("fishRow0/Button");
  ASSERT_TRUE(PopupWindow::isActive());
  EXPECT_EQ(PopupText(), "Do you sell this fish for 1500G?\n\n" + OptionText("fishRow0/Text"));
  // Cancel first: nothing changes.
  Answer("btnCancel");
  EXPECT_EQ(DataManager::player_fish_list.size(), 2u);
  EXPECT_EQ(DataManager::UserGold, 100);

  ClickOption("fishRow0/Button");
  Answer("btnOK");
  // 100 + 1500 = 1600, the price the popup named for the first fish, of kind 0. The fish of kind
  // 15 stays.
  EXPECT_EQ(DataManager::UserGold, 1600);
  ASSERT_EQ(DataManager::player_fish_list.size(), 1u);
  EXPECT_EQ(DataManager::player_fish_list[0]->fish_type_id, 15);
  EXPECT_EQ(PopupText(), "You sold the fish and got 1500G.");
  EXPECT_TRUE(HasEvent("Sold message=0,1"));
  // The rows are read one frame after the sale. The remaining fish has moved up to fishRow0 and,
  // being the last, cannot be sold.
  app.Step();
  EXPECT_EQ(OptionText("fishRow0/Text").rfind(LanguageHelper::GetFishName(15), 0), 0u);
  EXPECT_FALSE(At(std::string(kOptionsList) + "fishRow0/Button")->activeSelf());
  EXPECT_EQ(At(std::string(kOptionsList) + "fishRow1"), nullptr);
  // The sale is on disk, as the next start reads it.
  DataManager::Open(app.dataDir());
  EXPECT_EQ(DataManager::player_fish_list.size(), 1u);
  EXPECT_EQ(DataManager::UserGold, 1600);
}

TEST_F(OptionsTest, AFishOfAnUnknownKindIsListedAndLeavesForNothing) {
  // Kind 40 has no name, so its row begins with "?". Together with the fish from SetUp it makes
  // two, which is why its Sell button can be pressed.
  AddFish(40);
  SetGold(0);
  OpenOptions();
  EXPECT_EQ(OptionText("fishRow1/Text").rfind("?\n", 0), 0u);
  ClickOption("fishRow1/Button");
  Answer("btnOK");
  EXPECT_EQ(DataManager::player_fish_list.size(), 1u);
  EXPECT_EQ(DataManager::UserGold, 0);
}

// A desktop with no program for links: the player is told, with the address to go to by hand (a mail link
// by its address only).
TEST_F(OptionsTest, ALinkThatNothingOpensSaysSo) {
  Settings::Get().moreAppsUrl = "https://apps.example.org/maker";
  app.device().SetNoLinkHandler(true);
  OpenOptions();
  // The second pair points into supportMail, so that setting must not change while the loop runs.
  // c_str() also gives both pairs the same type, which the braced list needs.
  for (const auto& [row, shown] : {std::pair{"moreApps/Button", "https://apps.example.org/maker"},
                                   std::pair{"contact/Button", Settings::Get().supportMail.c_str()}}) {
    SCOPED_TRACE(row);
    ClickOption(row);
    ASSERT_TRUE(PopupWindow::isActive());
    EXPECT_EQ(PopupText(), CompositeFormat::Format(LanguageHelper::GetText(TextType::LinkNotOpened), shown));
    // Closes the message before the next row is pressed.
    Answer("btnOK");
  }
  // A link that could not be opened is not recorded as opened.
  EXPECT_TRUE(app.device().openedUrls().empty());
}

TEST_F(OptionsTest, LinksAndTheTransferDialogGoThroughTheDeviceAndTheHook) {
  Settings::Get().moreAppsUrl = "https://apps.example.org/maker";
  Settings::Get().translateUrl = "https://translate.example.org/join?hash=AB12CD34EF";
  int transfers = 0;
  ScreensHooks::openDataTransfer = [&] { ++transfers; };
  OpenOptions();
  ClickOption("moreApps/Button");
  ClickOption("translate/Button");
  ClickOption("transfer/Button");
  ClickOption("contact/Button");
  const auto& urls = app.device().openedUrls();
  // Four clicks but three links: the transfer row calls the hook instead.
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_EQ(urls[0], "https://apps.example.org/maker");
  EXPECT_EQ(urls[1], "https://translate.example.org/join?hash=AB12CD34EF");
  // Only the start is compared here; the encoding of the whole link has its own test below.
  EXPECT_EQ(urls[2].rfind("mailto:" + Settings::Get().supportMail + "?subject=", 0), 0u);
  EXPECT_TRUE(app.Logged("OpenURL https://apps.example.org/maker"));
  EXPECT_EQ(transfers, 1);
  // The contact click writes no event, so three names are expected.
  EXPECT_EQ(Events(), (std::vector<std::string>{"ClickMoreApps", "ClickHelpToTranslate", "ClickDataTransfer"}));
  // The clicks scrolled the list down to its last rows; it opens at the top again.
  RectTransform* list = At("Options/container/Scroll View/Viewport/Content")->rectTransform();
  EXPECT_GT(list->anchoredPosition.y, 0);
  options->Close();
  // Called without OpenOptions and its waiting time: the list must be back at the top as soon as
  // Open returns.
  options->Open();
  EXPECT_EQ(list->anchoredPosition.y, 0);
}

TEST_F(OptionsTest, BothPanelsKeepBetweenTheSafeAreaMarginsAfterARotation) {
  UIManager::topMargin = 50;
  UIManager::bottomMargin = 30;
  // The margins have to be set before this event, on which both panels fit themselves to them.
  UIManager::OnScreenRotation.Invoke();
  RectTransform* shopRT = At("Shop/container")->rectTransform();
  RectTransform* optionsRT = At("Options/container")->rectTransform();
  EXPECT_EQ(shopRT->offsetMin().y, 30);
  // offsetMax is measured from the top edge upwards, so a margin of 50 gives -50.
  EXPECT_EQ(shopRT->offsetMax().y, -50);
  EXPECT_EQ(optionsRT->offsetMin().y, 30 + 140);  // above the main screen's menu bar
  EXPECT_EQ(optionsRT->offsetMax().y, -50);
  EXPECT_EQ(shopRT->offsetMax().x - shopRT->offsetMin().x, 1000);  // the sides stay
}

TEST(ContactMail, LinkIsBuiltAndPercentEncodedByteForByte) {
  ContactMail m;
  m.address = "support@pondrel.invalid";
  // Each of the six Japanese characters takes three bytes in UTF-8 and each byte becomes one %XX:
  // お gives %E3%81%8A.
  m.subject = "Pondrelお問い合わせ";
  m.appVersion = "1.2.3";
  m.deviceModel = "PC x86_64";
  m.operatingSystem = "Linux 6.1";
  m.language = "Japanese";
  m.dayCount = 12;
  m.gold = 3400;
  // Goes into the status line as month, day and hour, two digits each: 7 March, 9:41 becomes
  // 030709, without the minutes.
  m.rewardWatchDate = DateTime(2026, 3, 7, 9, 41);
  m.rewardWatchCount = 2;
  m.rewardMaxCount = 10;
  m.synchronised = true;
  m.transferCode = "AB12-cd";
  // "~", "_", "." and "-" stay as they are, while the "/" put between transfer code and id becomes
  // %2F.
  m.analyticsId = "id~x_y.z";
  EXPECT_EQ(m.Link(),
            "mailto:support@pondrel.invalid?subject=Pondrel%E3%81%8A%E5%95%8F%E3%81%84%E5%90%88%E3%82%8F%E3%81%9B"
            "&body=%0A%0A-----------------%0A"
            "AppVer%20%20%20%20%20%20%3A%201.2.3%0A"
            "Device%20%20%20%3A%20PC%20x86_64%0A"
            "OS%20%20%20%20%20%20%20%3A%20Linux%206.1%0A"
            "Language%20%3A%20Japanese%0A"
            "Status%20%3A%2012%2C3400%2C030709%2C2%2F10%2CY%0A"
            "ID%20%3A%20AB12-cd%2Fid~x_y.z%0A"
            "-----------------%0A%0A");
  EXPECT_EQ(ContactMail::EnglishLanguageName("ja"), "Japanese");
  // A code without a known name comes back unchanged.
  EXPECT_EQ(ContactMail::EnglishLanguageName("xx"), "xx");
}

TEST(DeviceUrls, OnlyHttpsPagesAndMailLinksAreOpened) {
  // The scheme must come first and may be in capitals. Plain http is refused, as are a bare
  // "https:" and a link with a space or line break.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/a?b=c", true},
      {"HTTPS://example.org", true},
      {"mailto:a@b.c?subject=x", true},
      {"http://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:", false},
      {"https://a b", false},
      {"mailto:a@b.c\n--help", false},
      {"-https://x", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(Device::IsOpenableUrl(url), ok) << url;
  ScriptedDevice device;
  // OpenURL applies the same rule itself: it returns false and records nothing.
  EXPECT_FALSE(device.OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(device.openedUrls().empty());
}

}  // namespace
