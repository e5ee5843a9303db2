/*
 * Presses the shop's rows and buttons by path, lets frames pass, and compares texts, popups,
 * DataManager values and the save file with what the press should leave behind. ShopTest builds on
 * the panel fixture: a test sets up gold and owned fish or items, then opens the shop, because
 * opening fills in the rows and their prices. A row press raises a popup, and Answer or Back
 * replies to it. DataManager and BoidsManager hold static state that the tests write and the shop
 * reads, so the order of setting, opening and pressing matters.
 */
#include "screens/shop.h"

#include <gtest/gtest.h>

#include "platform/storage/save_file.h"
#include "screens/panel_fixture.h"
#include "services/ad_mob_control.h"
#include "text/composite_format.h"
#include "text/language_helper.h"

namespace {

class ShopTest : public PanelFixture {
 protected:
  // The language is set after the base set-up, so the English literals expected below hold
  // whatever that set-up leaves behind.
  void SetUp() override {
    PanelFixture::SetUp();
    DataManager::language = "en";
  }
  // kShopList is the path prefix of the rows, so callers pass just the row's name, such as
  // "ButtonFloor".
  bool RowShown(const std::string& row) const { return At(std::string(kShopList) + row)->activeSelf(); }
  // Reads the store as the next start of the game would.
  size_t FishOnDisk() {
    // Reopening the data folder makes the list come from the save file instead of memory, so a
    // fish counted here was really written. It replaces the state a test has built up, which is
    // why callers use it as their last check.
    DataManager::Open(app.dataDir());
    return DataManager::player_fish_list.size();
  }
};

// Right after Open the container is there but its list is still hidden; 0.3 seconds later the list
// is visible and the container has grown to full scale.
TEST_F(ShopTest, OpeningFillsEveryRowAndPopsTheListInAfterTheContainer) {
  SetGold(12345);
  AddFish(3);
  shop->Open();
  EXPECT_TRUE(Shop::isActive);
  EXPECT_FALSE(At("Shop/container/Scroll View/Viewport/Content")->activeSelf());
  EXPECT_EQ(TextOf("Shop/container/gold"), "You have 12,345G");
  EXPECT_EQ(TextOf("Shop/container/BtnBack/Text"), "Back");
  app.RunSeconds(0.3);
  EXPECT_TRUE(At("Shop/container/Scroll View/Viewport/Content")->activeSelf());
  EXPECT_FLOAT_EQ(At("Shop/container")->transform().localScale.x, 1);

  // One fish owned: every fish costs 500 more, with a thousands separator; items in plain digits.
  for (int id : {0, 6, 12, 15, 30}) {
    SCOPED_TRACE(id);
    const std::string row = "Button" + std::to_string(id);
    EXPECT_EQ(ShopText(row + "/Text"), LanguageHelper::GetFishName(id));
    EXPECT_EQ(ShopText(row + "/PriceText"),
              "Price : " + CompositeFormat::Format("{0:#,0}", DataManager::BASE_PRICE_LIST[id] + 500) + "G");
    EXPECT_NE(Shop::FishRowImage(At(std::string(kShopList) + row))->sprite, nullptr);
  }
  EXPECT_EQ(ShopText("ButtonFloor/Text"), LanguageHelper::GetSubstrateName(1));
  EXPECT_EQ(ShopText("ButtonFloor/PriceText"), "500G");
  EXPECT_EQ(ShopText("ButtonPlant/Text"), LanguageHelper::GetPlantName(1));

  shop->Close();
  EXPECT_FALSE(Shop::isActive);
  // Closing must also cancel the repeating caption check, or it would go on running for a closed
  // shop.
  EXPECT_FALSE(shop->IsInvoking("UpdateRewardButton"));
}

TEST_F(ShopTest, RewardButtonSaysWhyItCannotBePressedAndIsCheckedEveryOneAndAHalfSeconds) {
  OpenShop();
  Button* reward = At("Shop/container/ButtonReward")->GetComponent<Button>();
  Text* caption = At("Shop/container/ButtonReward/Text")->GetComponent<Text>();
  EXPECT_FALSE(reward->interactable);
  EXPECT_FALSE(At("Shop/container/ButtonReward/coin")->activeSelf());
  EXPECT_EQ(caption->text, LanguageHelper::GetText(TextType::ButtonAdPreparing));
  EXPECT_FLOAT_EQ(caption->color.a, 0.5f);

  // Changing the count does not touch the caption by itself. The text is still the old one after
  // 1.0 second and changes within the next 0.6, when the repeating check comes round.
  DataManager::reward_watch_count = DataManager::RewardMaxCount;
  app.RunSeconds(1.0);
  EXPECT_EQ(caption->text, LanguageHelper::GetText(TextType::ButtonAdPreparing));
  app.RunSeconds(0.6);
  EXPECT_EQ(caption->text, LanguageHelper::GetText(TextType::ButtonAdTomorrow));

  // Every caption, up to the four-line thanks in Japanese, stays on the button.
  for (const char* language : {"en", "ja"}) {
    // The two counts select the two captions seen above: 0 gives the "preparing" text and
    // RewardMaxCount the "tomorrow" text.
    for (int count : {0, DataManager::RewardMaxCount}) {
      SCOPED_TRACE(std::string(language) + " " + std::to_string(count));
      DataManager::language = language;
      DataManager::reward_watch_count = count;
      // Called directly so the loop need not wait for the repeating check; the frame after it
      // comes before the text is measured.
      shop->UpdateRewardButton();
      app.Step();
      EXPECT_LE(caption->preferredHeight(), caption->rectTransform()->rect().height);
    }
  }
  DataManager::language = "en";

  // A press that still arrives does nothing, not even the click.
  audio.ClearPlays();
  // The handler is called directly because the button is not interactable. The recorded plays were
  // cleared first, so a click sound counted here could come from this call alone.
  shop->OnClickReward();
  EXPECT_EQ(ClickSounds(), 0);
}

// The boundary case: a balance of exactly 2000 pays a price of 2000 and leaves 0. Owning one fish
// then adds 500 to the prices, so Button0 goes from 2000 to 2500, and Button30 shows 2000, which
// is its base of 1500 plus 500.
TEST_F(ShopTest, GoldEqualToThePriceBuysTheFishStoresItAndRaisesEveryPrice) {
  SetGold(2000);
  OpenShop();
  ClickShop("Button0");
  ASSERT_TRUE(PopupWindow::isActive());
  EXPECT_EQ(PopupText(), "\n\n\nDo you purchase one " + LanguageHelper::GetFishName(0) + " for 2000G?");
  EXPECT_TRUE(At("PopupWindow/window/picture/thumbnail")->activeSelf());
  EXPECT_EQ(ClickSounds(), 1);

  Answer("btnOK");
  EXPECT_EQ(DataManager::UserGold, 0);
  ASSERT_EQ(DataManager::player_fish_list.size(), 1u);
  EXPECT_EQ(DataManager::player_fish_list[0]->fish_type_id, 0);
  EXPECT_TRUE(HasEvent("BoughtFish message=0"));
  // The message about the new fish follows the answered question after a delay, so its text is
  // read after 0.6 seconds.
  app.RunSeconds(0.6);
  EXPECT_EQ(PopupText(), "You got a " + LanguageHelper::GetFishName(0) + ".");
  EXPECT_EQ(ShopText("Button0/PriceText"), "Price : 2,500G");
  EXPECT_EQ(ShopText("Button30/PriceText"), "Price : 2,000G");
  EXPECT_EQ(FishOnDisk(), 1u);
}

TEST_F(ShopTest, TheSixthFishCanBeBoughtThenEveryRowGivesTheKeepLimit) {
  // Five fish leave room for one more. The purchase below makes six, and from then on a row press
  // gives the limit message instead of a question.
  for (int i = 0; i < 5; ++i) AddFish(i);
  SetGold(100000);
  OpenShop();
  ClickShop("Button20");
  Answer("btnOK");
  ASSERT_EQ(DataManager::player_fish_list.size(), 6u);
  app.RunSeconds(0.6);
  Answer("btnOK");  // the purchase message
  // Taken after the sixth purchase, so the comparison at the end shows that the refused presses
  // cost nothing.
  const int32_t gold = DataManager::UserGold;
  for (int id : {0, 15, 30}) {
    SCOPED_TRACE(id);
    ClickShop("Button" + std::to_string(id));
    ASSERT_TRUE(PopupWindow::isActive());
    EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::ShopKeepLimit));
    EXPECT_FALSE(At("PopupWindow/window/btnCancel")->activeSelf());
    Answer("btnOK");
  }
  EXPECT_EQ(DataManager::UserGold, gold);
  EXPECT_EQ(FishOnDisk(), 6u);
}

// Both balances are one short of the price: 1999 against 2000 for the first fish, 499 against 500
// for the first floor.
TEST_F(ShopTest, TooLittleGoldOffersOnlyCloseWithoutAVideoAndBuysNothing) {
  SetGold(1999);
  OpenShop();
  for (const std::string row : {"Button0", "ButtonFloor"}) {
    SCOPED_TRACE(row);
    if (row == "ButtonFloor") SetGold(499);
    ClickShop(row);
    ASSERT_TRUE(PopupWindow::isActive());
    EXPECT_EQ(PopupText(), "You have not enough Gold.");
    EXPECT_EQ(TextOf("PopupWindow/window/btnOK/Text"), "Close");
    EXPECT_FALSE(At("PopupWindow/window/btnReward")->activeSelf());
    EXPECT_FALSE(At("PopupWindow/window/btnCancel")->activeSelf());
    Back();  // acts as Close
    EXPECT_FALSE(PopupWindow::isActive());
  }
  EXPECT_TRUE(DataManager::player_fish_list.empty());
  EXPECT_EQ(DataManager::SubstrateMax, 0);
  EXPECT_EQ(DataManager::UserGold, 499);
}

// Both ways of declining are tried on a fish row and on an item row, since the two kinds of
// purchase change different counters.
TEST_F(ShopTest, NoAndTheBackKeyInAConfirmationChangeNothing) {
  SetGold(5000);
  OpenShop();
  for (const char* answer : {"no", "back"}) {
    for (const char* row : {"Button7", "ButtonDeco"}) {
      SCOPED_TRACE(std::string(answer) + " " + row);
      ClickShop(row);
      ASSERT_TRUE(PopupWindow::isActive());
      if (std::string(answer) == "no") {
        Answer("btnCancel");
      } else {
        Back();
      }
      EXPECT_FALSE(PopupWindow::isActive());
    }
  }
  EXPECT_EQ(DataManager::UserGold, 5000);
  EXPECT_TRUE(DataManager::player_fish_list.empty());
  EXPECT_EQ(DataManager::DecoMax, 0);
  EXPECT_EQ(DataManager::deco, 0);
}

TEST_F(ShopTest, BuyingEveryItemOfAKindHidesItsRowAndDressesTheTankAtOnce) {
  struct Case {
    const char* row;
    // References to the stored values themselves, so each comparison in the loop reads the value
    // as it is after the latest purchase, not a copy from when the table was built.
    StoredValue<int32_t>& owned;
    StoredValue<int32_t>& chosen;
    int32_t total;
    std::string priceText;  // of the last one
  };
  const Case cases[] = {
      {"ButtonFloor", DataManager::SubstrateMax, DataManager::substrate, DataManager::SUBSTRATE_NUM, "2000G"},
      {"ButtonDeco", DataManager::DecoMax, DataManager::deco, DataManager::DECO_NUM, "2000G"},
      {"ButtonPlant", DataManager::PlantMax, DataManager::plant, DataManager::PLANT_NUM, "1500G"}};
  SetGold(100000);
  OpenShop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    for (int32_t bought = 0; bought < c.total; ++bought) {
      ASSERT_TRUE(RowShown(c.row));
      // Checked before the last purchase, because the row disappears once nothing is left to sell.
      if (bought == c.total - 1) {
        EXPECT_EQ(ShopText(std::string(c.row) + "/PriceText"), c.priceText);
      }
      ClickShop(c.row);
      Answer("btnOK");
      EXPECT_EQ(c.owned, bought + 1);
      // A purchase also puts the new item in place: the chosen number moves along with the owned
      // count.
      EXPECT_EQ(c.chosen, bought + 1);
      app.RunSeconds(0.6);
      EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::ShopPurchasedItem));
      // Closes the purchase message so that the next press meets the row and not an open popup.
      Answer("btnOK");
    }
    EXPECT_FALSE(RowShown(c.row));
  }
  // Floors and ornaments cost 500 + 1000 + 1500 + 2000 = 5000 each and plants 500 + 1500 = 2000,
  // so 12000 is spent and 88000 remains.
  EXPECT_EQ(DataManager::UserGold, 100000 - (500 + 1000 + 1500 + 2000) * 2 - (500 + 1500));
  // The main screen gets one frame to show the chosen items before its objects are looked at.
  app.Step();
  EXPECT_TRUE(main->substrateObject->activeSelf());
  EXPECT_TRUE(main->deco);
  EXPECT_TRUE(main->plant);
}

TEST_F(ShopTest, CountersOutsideTheirRangeNeitherCrashNorGiveAnythingAway) {
  // 9 lies above the number of floors, so nothing is left to offer and the row is hidden.
  DataManager::SubstrateMax = 9;
  DataManager::DecoMax = -1;
  SetGold(500);
  OpenShop();
  EXPECT_FALSE(RowShown("ButtonFloor"));
  // A negative counter offers the first ornament at the first price, and buying it owns exactly that one.
  ASSERT_TRUE(RowShown("ButtonDeco"));
  EXPECT_EQ(ShopText("ButtonDeco/Text"), LanguageHelper::GetDecoName(1));
  EXPECT_EQ(ShopText("ButtonDeco/PriceText"), "500G");
  ClickShop("ButtonDeco");
  Answer("btnOK");
  EXPECT_EQ(DataManager::UserGold, 0);
  // Simply adding one to the stored -1 would give 0, a purchase paid for but not owned; the count
  // has to start from 0 and end at 1.
  EXPECT_EQ(DataManager::DecoMax, 1);
  EXPECT_EQ(DataManager::deco, 1);
  EXPECT_EQ(DataManager::SubstrateMax, DataManager::SUBSTRATE_NUM);  // the store caps what it reads
}

TEST_F(ShopTest, ARowWhosePictureSitsInAMaskIsColouredAndGivesTheThumbnail) {
  GameObject* row = At(std::string(kShopList) + "Button4");
  GameObject* picture = row->FindChild("Image");
  GameObject* mask = GameObject::CreateUI("mask", row);
  // Moving the picture under the mask puts it one level deeper, so a lookup of "Image" directly
  // under the row finds nothing, as the assertion below confirms. The shop has to find it by
  // another way.
  picture->SetParent(mask);
  // A translucent red that opening the shop must overwrite with white.
  picture->GetComponent<Image>()->color = Color(1, 0, 0, 0.2f);
  ASSERT_EQ(row->FindChild("Image"), nullptr);
  SetGold(5000);
  OpenShop();
  EXPECT_EQ(picture->GetComponent<Image>()->color, Color::White());
  ClickShop("Button4");
  ASSERT_TRUE(PopupWindow::isActive());
  EXPECT_EQ(popup->thumbnail->sprite, picture->GetComponent<Image>()->sprite);
}

TEST_F(ShopTest, TheGoldLineCountsUpToANewBalanceAndHoldsWhileAPopupIsOpen) {
  SetGold(0);
  OpenShop();
  DataManager::UserGold = 4500;  // a 45th of the distance per frame
  // At 4500 / 45 = 100 per frame, 20 frames reach about 2000, well inside both bounds. The 40
  // frames after the popup has closed cover the 25 or so still needed.
  app.Step(20);
  const float partway = DataManager::UserGoldView;
  EXPECT_GT(partway, 0);
  EXPECT_LT(partway, 4500);
  UIManager::ShowMessage("wait", 0, PopupWindow::DEFAULT_HEIGHT, nullptr);
  app.Step(10);
  // Exact equality is right here: while the popup is open the shown value is not touched at all,
  // even though ten frames pass.
  EXPECT_EQ(DataManager::UserGoldView.Get(), partway);
  Answer("btnOK");
  app.Step(40);
  EXPECT_EQ(DataManager::UserGoldView.Get(), 4500);
  EXPECT_EQ(TextOf("Shop/container/gold"), "You have 4,500G");
}

// Three layers lie on top of each other, and one press of the back key may close just the topmost.
// If a press reached two layers, the settings or the shop would already be gone at the next check.
TEST_F(ShopTest, TheBackKeyClosesThePopupFirstThenTheSettingsThenTheShop) {
  OpenShop();
  OpenOptions();
  UIManager::ShowMessage("hello", 0, PopupWindow::DEFAULT_HEIGHT, nullptr);
  Back();
  EXPECT_FALSE(PopupWindow::isActive());
  EXPECT_TRUE(Options::isActive);
  Back();
  EXPECT_FALSE(Options::isActive);
  EXPECT_TRUE(Shop::isActive);
  Click("Shop/container/BtnBack");  // the Back button does the same
  EXPECT_FALSE(Shop::isActive);
  EXPECT_FALSE(PopupWindow::isActive());  // no quit confirmation on the way
}

TEST_F(ShopTest, TheGoldLineStartsFromTheStoredBalance) {
  {
    // The inner block ends the SaveFile's lifetime before DataManager opens the same file.
    SaveFile file(app.dataDir() + "/PondrelData.svk");
    file.SaveInt("UserGold", 7777);
  }
  DataManager::Open(app.dataDir());  // as at a start: nothing read yet
  OpenShop();
  EXPECT_EQ(TextOf("Shop/container/gold"), "You have 7,777G");
}

TEST_F(ShopTest, ABoughtFishSwimsInTheTankAtOnce) {
  // The owned list is not filled here, so the refusal can come from the flock's count alone;
  // setting it back to 0 lets the same row sell again.
  BoidsManager::fishCount = 6;  // the flock, not the list, decides the limit
  SetGold(100000);
  OpenShop();
  ClickShop("Button12");
  EXPECT_EQ(PopupText(), LanguageHelper::GetText(TextType::ShopKeepLimit));
  Answer("btnOK");
  BoidsManager::fishCount = 0;
  ClickShop("Button12");
  Answer("btnOK");
  ASSERT_EQ(BoidsManager::fishList.size(), 1u);
  ASSERT_FALSE(DataManager::player_fish_list.empty());
  const auto& fish = DataManager::player_fish_list[DataManager::player_fish_list.size() - 1];
  EXPECT_EQ(fish->fish_type_id, 12);
  EXPECT_EQ(fish->body_scale, 1);
  // The stored record must refer to the very fish that swims, not to a second one of the same
  // type.
  EXPECT_EQ(fish->fishBody.Get(), BoidsManager::fishList.back().Get());
}

// Texts have to be filled on each opening: if they were set just once, the second opening would
// still show English.
TEST_F(ShopTest, OpeningAfterALanguageChangeShowsTheNewLanguage) {
  OpenShop();
  shop->Close();
  DataManager::language = "ja";
  OpenShop();
  EXPECT_EQ(ShopText("Button0/Text"), LanguageHelper::GetFishName(0));
  EXPECT_EQ(TextOf("Shop/container/BtnBack/Text"), "もどる");
  // rfind with position 0 matches at the very start or not at all, so this asks whether the price
  // begins with the Japanese label.
  EXPECT_EQ(ShopText("Button0/PriceText").rfind("価格 : ", 0), 0u);
}

}  // namespace
