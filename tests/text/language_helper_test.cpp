/*
 * Guards the game's text tables: their exact wording in Japanese and English, the choice between
 * the two columns, and the bounds of each table. Most tests write DataManager::language and then
 * look texts up through LanguageHelper; the last two leave it alone and set the device's language
 * instead. Texts with placeholders are also run through CompositeFormat, because a table row and
 * the formatter have to agree on the syntax.
 */
#include "text/language_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "state/data_manager.h"
#include "support/test_app.h"
#include "text/composite_format.h"

namespace {

// GoogleTest builds a new fixture, and with it a new TestApp, for each test. DataManager::language
// is static, and the last two tests rely on no language being stored when they start.
class LanguageHelperTest : public ::testing::Test {
 protected:
  TestApp app;
};

using Lookup = std::function<const std::string&()>;
// Wraps the call rather than its result, so one table of rows can be looked up again after each
// language switch. The return type must be spelled out: without it the lambda would return a copy,
// and the std::function would hand back a reference to a destroyed string.
Lookup Text(TextType t) {
  return [t]() -> const std::string& { return LanguageHelper::GetText(t); };
}
// The five name getters share one signature, so a plain function pointer and an id are enough to
// describe any of them.
Lookup Name(const std::string& (*get)(int32_t), int32_t id) {
  return [get, id]() -> const std::string& { return get(id); };
}

// Works as a count because the ids start at 0 and the end marker follows the last text.
constexpr int kTextCount = static_cast<int>(TextType::TEXT_COUNT_END);
constexpr int kAllTextCount = kTextCount;
const char kIdeographicSpace[] = "\xE3\x80\x80";

// Rows with the characters that are easiest to lose: ideographic spaces, full-width digits and brackets,
// leading and trailing line breaks, rich-text tags.
TEST_F(LanguageHelperTest, JapaneseOnlyForJaEnglishForEverythingElse) {
  const struct {
    Lookup lookup;
    const char* ja;
    const char* en;
  } rows[] = {
      {Text(TextType::Loading), "読み込み中", "Loading"},
      {Text(TextType::FirstFishConfirm), "\n\n\n{0}を育てますか？", "\n\n\nDo you keep a {0}?"},
      {Text(TextType::StatusText),
       "<color=#aacccc>飼育日数</color> {0}<color=#aacccc>日</color>\n<color=#aacccc>所持金</color> "
       "{1}<color=#aacccc>G\n体長</color> {2}<color=#aacccc>mm\n清潔</color> {3}<color=#aacccc>%\n満腹</color> "
       "{4}<color=#aacccc>%</color>",
       "<color=#aacccc>Day</color> {0}\n<color=#aacccc>Gold</color> {1}<color=#aacccc>G\nSize</color> "
       "{2}<color=#aacccc>mm\nCleanness</color> {3}<color=#aacccc><size=60>%</size>\nSatiety</color> "
       "{4}<color=#aacccc><size=60>%</size></color>"},
      {Text(TextType::ButtonWatchAdShopItem), "\n動画をみて\n200G 受け取る", "\nWatch a video ad to get 200G"},
      {Text(TextType::OptionsFishData), "育成{0}日　体長{1:f1}mm", "Day {0}, Size {1:f1}mm"},
      {Text(TextType::MessageRewardEarned), "\n\nボーナス報酬\n<size=120><b>{0}G</b></size>\n",
       "\n\nREWARD\n<size=120><b>{0}G</b></size>\n"},
      {Text(TextType::ShopKeepLimit), "６匹以上は飼うことができません。\n飼育中の魚は設定メニューで売却できます。",
       "Can't keep more than 6 fishes.\nYou can sell your fish in the settings."},
      {Text(TextType::NotificationCleaning1), "水が汚れています。", "Your fish tank tank is dirty."},
      {Text(TextType::WhatsNew), "---  更新情報  ---\n\n・装飾アイテム「流木」を追加しました。",
       "---  What's New  ---\n\n- Added new item, driftwood."},
      {Text(TextType::RestoreCompleted),
       "データを復元しました。\nアプリをいったん終了してください。\n\n<color=#707070>（コードは再使用できません）</"
       "color>",
       "The restoration is complete.\nPlease quit and restart the app.\n\n<color=#707070>(The code is "
       "expired.)</color>"},
      {Name(LanguageHelper::GetFishName, 0), "リュウキン　赤白", "Red&White Ryukin"},
      {Name(LanguageHelper::GetFishName, 12), "デメキン　黒", "Black Moor"},
      {Name(LanguageHelper::GetFishName, 30), "ホワイトコメット", "White Comet #4"},
      {Name(LanguageHelper::GetSubstrateName, 0), "なし", "None"},
      {Name(LanguageHelper::GetSubstrateName, 4), "白砂", "White Sand"},
      {Name(LanguageHelper::GetDecoName, 4), "流木", "Driftwood"},
      {Name(LanguageHelper::GetPlantName, 2), "バリスネリア", "Vallisneria"},
      {Name(LanguageHelper::GetBGName, 5), "黒+青", "Black & Blue"},
      {Name(LanguageHelper::GetBGName, 7), "夜空", "Night Sky"},
  };
  // Every lookup reads the setting afresh, so each switch shows at once.
  for (const char* language : {"ja", "en", "ja", "fr", "", "JA", "ja_JP"}) {
    DataManager::language = language;
    // Only the exact stored value "ja" selects Japanese. "JA" and "ja_JP" give English here,
    // although LanguageCodeFor maps both to "ja" when they come from a device.
    const bool japanese = std::string(language) == "ja";
    for (const auto& row : rows) EXPECT_EQ(row.lookup(), japanese ? row.ja : row.en) << "language " << language;
  }
  DataManager::language = "ja";
  // The row comparison would still pass if an editor replaced the wide space in both the table and
  // the expected text. Searching for its bytes catches that.
  EXPECT_NE(LanguageHelper::GetFishName(12).find(kIdeographicSpace), std::string::npos);
  EXPECT_NE(LanguageHelper::GetText(TextType::OptionsFishData).find(kIdeographicSpace), std::string::npos);
}

TEST_F(LanguageHelperTest, FormattedTextsInBothLanguages) {
  DataManager::language = "en";
  EXPECT_EQ(CompositeFormat::Format(LanguageHelper::GetText(TextType::StatusUserGold), 12345), "You have 12,345G");
  // The f1 in the table's own text does the rounding: 25.26f becomes 25.3. Below, 1.25f is an
  // exact half and rounds up to 1.3.
  EXPECT_EQ(CompositeFormat::Format(LanguageHelper::GetText(TextType::OptionsFishData), 3, 25.26f),
            "Day 3, Size 25.3mm");
  EXPECT_EQ(CompositeFormat::Format(LanguageHelper::GetText(TextType::MessageGrewUp), 1.25f), "Your fish grew 1.3mm.");
  DataManager::language = "ja";
  EXPECT_EQ(CompositeFormat::Format(LanguageHelper::GetText(TextType::StatusUserGold), 12345), "所持金 12,345G");
  EXPECT_EQ(CompositeFormat::Format(LanguageHelper::GetText(TextType::OptionsFishData), 3, 25.26f),
            "育成3日　体長25.3mm");
  // The fish name goes in as an argument, its wide space intact. The price is printed without a
  // thousands separator, unlike the gold text above.
  EXPECT_EQ(CompositeFormat::Format(LanguageHelper::GetText(TextType::ShopPurchaseConfirm),
                                    LanguageHelper::GetFishName(12), 2500),
            "\n\n\nデメキン　黒を\n2500Gで購入しますか？");
}

// Both columns of a row take the same arguments, and every placeholder is one the formatter reads.
TEST_F(LanguageHelperTest, BothLanguagesOfARowTakeTheSameArguments) {
  // Collects each placeholder from its opening to its closing brace, format included, so "{1:f1}"
  // and "{1}" count as different. Sorting lets the two languages name their arguments in a
  // different order: "{1} of {0}" and "{0}: {1}" both give "{0}", "{1}". Repeats are kept, so a
  // placeholder used twice in one language must appear twice in the other.
  auto placeholders = [](const std::string& s) {
    std::vector<std::string> found;
    for (size_t open = s.find('{'); open != std::string::npos; open = s.find('{', open + 1))
      found.push_back(s.substr(open, s.find('}', open) - open + 1));
    std::sort(found.begin(), found.end());
    return found;
  };
  for (int i = 0; i < kTextCount; ++i) {
    const auto id = static_cast<TextType>(i);
    DataManager::language = "ja";
    const std::string ja = LanguageHelper::GetText(id);
    DataManager::language = "en";
    const std::string en = LanguageHelper::GetText(id);
    EXPECT_FALSE(ja.empty() || en.empty()) << "row " << i;
    EXPECT_EQ(placeholders(ja), placeholders(en)) << "row " << i;
    for (const std::string& text : {ja, en}) {
      // Five arguments cover indexes 0 to 4, as many as StatusText uses; a row with fewer
      // placeholders ignores the rest. A higher index would end the test process. Since no brace
      // may remain, a text with an escaped literal brace would fail here too.
      const std::string filled = CompositeFormat::Format(text, 1, 2, 3, 4, 5);
      EXPECT_EQ(filled.find_first_of("{}"), std::string::npos) << filled;
    }
  }
}

// Callers pick the second text of these pairs by adding one to the first id.
TEST_F(LanguageHelperTest, PairsSelectedByArithmeticStayAdjacent) {
  DataManager::language = "en";
  // Only the second text is compared, since it is the one reached by arithmetic. A new id inserted
  // between the two would make callers show the wrong text, and this test fail.
  const struct {
    TextType first;
    const char* next;
  } pairs[] = {
      {TextType::ButtonAdPreparing, "Thank you for watching ads.\nHave a look tomorrow."},
      {TextType::OptionsNeverSleep, "Follow OS setting"},
      {TextType::NotificationFeeding1, "Let's feed the fish."},
      {TextType::NotificationCleaning1, "Let's clean it up."},
  };
  for (const auto& p : pairs)
    EXPECT_EQ(LanguageHelper::GetText(static_cast<TextType>(static_cast<int>(p.first) + 1)), p.next);
  EXPECT_EQ(static_cast<int>(TextType::Loading), 0);
  // RestoreCompleted is therefore id 80, the 81st text counting from 0. Adding or removing an id
  // before it shifts the number; new ids belong after it.
  EXPECT_EQ(static_cast<int>(TextType::RestoreCompleted) + 1, 81);  // the original table, then our own rows
}

TEST_F(LanguageHelperTest, IdsOutsideATableThrow) {
  DataManager::language = "en";
  // The counts are written out by hand and must follow the tables: with 31 fish, id 30 is the last
  // valid one and 31 throws. A new item needs its count raised here.
  const struct {
    const std::string& (*get)(int32_t);
    int32_t count;
  } tables[] = {
      {LanguageHelper::GetFishName, 31}, {LanguageHelper::GetSubstrateName, 5}, {LanguageHelper::GetDecoName, 5},
      {LanguageHelper::GetPlantName, 3}, {LanguageHelper::GetBGName, 8},
  };
  for (const auto& t : tables) {
    EXPECT_NO_THROW(t.get(t.count - 1));
    EXPECT_THROW(t.get(t.count), std::out_of_range);
    EXPECT_THROW(t.get(-1), std::out_of_range);
  }
  EXPECT_NO_THROW(LanguageHelper::GetText(static_cast<TextType>(kAllTextCount - 1)));
  EXPECT_THROW(LanguageHelper::GetText(static_cast<TextType>(kAllTextCount)), std::out_of_range);
  // A negative id must be refused as well, not just one past the end.
  EXPECT_THROW(LanguageHelper::GetText(static_cast<TextType>(-1)), std::out_of_range);
}

// With no stored setting the language follows the device.
TEST_F(LanguageHelperTest, JapaneseDeviceWithoutStoredSettingGetsJapanese) {
  app.device().SetLanguage("ja_JP.UTF-8");
  EXPECT_EQ(LanguageHelper::GetText(TextType::BtnShop), "ショップ");
}

TEST_F(LanguageHelperTest, TraditionalChineseDeviceWithoutStoredSettingGetsEnglish) {
  // The device's code is recognised as zh-Hant, but the texts have only Japanese and English
  // columns, so everything other than Japanese ends up in English.
  app.device().SetLanguage("zh_TW.UTF-8");
  EXPECT_EQ(LanguageHelper::GetLanguageCode(), "zh-Hant");
  EXPECT_EQ(LanguageHelper::GetText(TextType::BtnShop), "Shop");
}

}  // namespace
