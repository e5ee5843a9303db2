/*
 * Keeps the game's wording in compile-time arrays, one row per text with both languages, and hands
 * out strings from it by id. At the first lookup tables() copies the arrays into vectors of
 * strings, and every later lookup reads those same vectors. The getters for texts and names pass
 * through Lookup, which checks the id and then picks the column from the stored language; the
 * GetText overload that takes a language checks the id itself and leaves the stored setting alone.
 * The text ids are tied to their rows by compile-time checks, while the name lists rely on row
 * position alone. The two language code functions only forward to the platform code and touch no
 * table.
 */
#include "text/language_helper.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "platform/device/device.h"
#include "platform/device/language_code.h"
#include "state/data_manager.h"

namespace {

// Japanese first, English second, as every row of the tables.
struct TextRow {
  // Read only by the compile-time check below. MakeTable drops it, so at run time a row's position
  // alone stands for its id.
  TextType id;
  std::string_view ja;
  // Both columns must accept the same argument list, because the caller passes one list without
  // knowing the language. The order inside the text may differ: VideoVariety with the arguments 3
  // and 31 gives "31品種中 3番目" in Japanese and "variety 3 of 31" in English.
  std::string_view en;
};
// Carries no id, so the position in the array is the id. The field names match those of TextRow,
// which is what lets MakeTable take either type.
struct NameRow {
  std::string_view ja;
  std::string_view en;
};

// "　" below is the ideographic space (U+3000) and "１"/"６" are full-width digits: both are part of the text.
constexpr TextRow kTextRows[] = {
    {TextType::Loading, "読み込み中", "Loading"},
    {TextType::Instruction,
     "\n\nさあ、金魚を育てましょう！\n「そうじ」と「えさやり」をするだけで\n少しずつ成長していきます。\n\n放置しても魚"
     "は元気ですが\n空腹だと成長しません。\n1日1回お世話をしてくださいね。",
     "\n\nIn this app,\nyou can have goldfish very easily.\n\nAfter cleaning and feeding,\njust enjoy looking "
     "fish!\n\nLet's take care of fish once a day."},
    {TextType::FirstFishHeader, "育てたい金魚を１匹えらんでください", "Choose a goldfish you want to have."},
    {TextType::FirstFishConfirm, "\n\n\n{0}を育てますか？", "\n\n\nDo you keep a {0}?"},
    {TextType::StatusUserGold, "所持金 {0:#,0}G", "You have {0:#,0}G"},
    {TextType::StatusText,
     "<color=#aacccc>飼育日数</color> {0}<color=#aacccc>日</color>\n<color=#aacccc>所持金</color> "
     "{1}<color=#aacccc>G\n体長</color> {2}<color=#aacccc>mm\n清潔</color> {3}<color=#aacccc>%\n満腹</color> "
     "{4}<color=#aacccc>%</color>",
     "<color=#aacccc>Day</color> {0}\n<color=#aacccc>Gold</color> {1}<color=#aacccc>G\nSize</color> "
     "{2}<color=#aacccc>mm\nCleanness</color> {3}<color=#aacccc><size=60>%</size>\nSatiety</color> "
     "{4}<color=#aacccc><size=60>%</size></color>"},
    {TextType::BtnCleanUp, "そうじ", "Clean up"},
    {TextType::BtnShop, "ショップ", "Shop"},
    {TextType::BtnClock, "鑑賞モード", "Clock mode"},
    {TextType::BtnOptions, "設定", "Settings"},
    {TextType::BtnOK, "OK", "OK"},
    {TextType::BtnCopy, "コピー", "Copy"},
    {TextType::BtnQuit, "終了する", "Quit"},
    {TextType::BtnCancel, "キャンセル", "Cancel"},
    {TextType::BtnYes, "はい", "Yes"},
    {TextType::BtnNo, "いいえ", "No"},
    {TextType::BtnBack, "もどる", "Back"},
    {TextType::BtnClose, "とじる", "Close"},
    {TextType::BtnClaim, "受け取る", "Claim"},
    {TextType::BtnSell, "売る", "Sell"},
    {TextType::ButtonWatchAd, "動画をみて200Gゲット", "Watch a video ad to get 200G"},
    {TextType::ButtonWatchAdShopItem, "\n動画をみて\n200G 受け取る", "\nWatch a video ad to get 200G"},
    {TextType::ButtonAdPreparing, "広告準備中\nあとでご覧ください", "Preparing an ad.\nHave a look later."},
    {TextType::ButtonAdTomorrow, "広告を見ていただき\nありがとうございます\nまた明日\nご覧ください",
     "Thank you for watching ads.\nHave a look tomorrow."},
    {TextType::OptionsFishList, "飼育中の金魚一覧", "List of fish in your tank"},
    {TextType::OptionsDecorations, "デコレーション", "Decorations"},
    {TextType::OptionsWater, "水の音", "Water sound"},
    {TextType::OptionsFishNum, "{0}の数", "Number of {0}"},
    {TextType::OptionsBackground, "背景", "Background"},
    {TextType::OptionsLanguage, "言語 Language", "Language"},
    {TextType::OptionsDate, "日時表示", "Date and time"},
    {TextType::OptionsInquiry, "ご意見、お問合せ", "Inquiry"},
    {TextType::OptionsMail, "メールを送る", "Send E-mail"},
    {TextType::OptionsMailTitle, "Pondrelお問い合わせ", "About Pondrel app"},
    {TextType::OptionsBackgroundType, "タイプ {0}", "Type {0}"},
    {TextType::OptionsAutoFeed, "自動えさやり", "Automatic feeding"},
    {TextType::OptionsDisplaySleep, "画面スリープ", "Display sleep"},
    {TextType::OptionsNeverSleep, "スリープしない", "Never sleep"},
    {TextType::OptionsFollowOS, "端末の設定に従う", "Follow OS setting"},
    {TextType::OptionsMoreApps, "作者のアプリ一覧", "More Apps"},
    {TextType::OptionsFishData, "育成{0}日　体長{1:f1}mm", "Day {0}, Size {1:f1}mm"},
    {TextType::OptionsSellConfirm, "この魚を{0}Gで売りますか？", "Do you sell this fish for {0}G?"},
    {TextType::OptionsSold, "魚を売却しました。\n{0}Gを手に入れました。", "You sold the fish and got {0}G."},
    {TextType::OptionsSubstrate, "底床", "Substrate"},
    {TextType::OptionsPlant, "水草", "Plants"},
    {TextType::OptionsDeco, "石やオブジェ", "Rocks & Ornaments"},
    {TextType::MessageReview,
     "アプリの評価をして頂けますか？\n\nたくさん星をいただけると\n作者のやる気がアップします。",
     "Would you like to leave a review?"},
    {TextType::MessageNetError, "通信できないため成長や報酬取得ができません。\nネットワーク接続設定をご確認ください。",
     "Connection failed.\nPlease check your network connection."},
    {TextType::MessageGrewUp, "{0:f1}mm 成長しました！", "Your fish grew {0:f1}mm."},
    {TextType::MessageCleanUp, "水槽がキレイになりました！", "Finished cleaning the tank."},
    {TextType::MessageCleanUpBonus, "\n\n本日のそうじボーナス\n<size=120><b>{0}G</b></size>",
     "\n\nDaily cleaning reward\n<size=120><b>{0}G</b></size>"},
    {TextType::MessageFeedComplete, "おなかが一杯になったようです！", "Your fish are full."},
    {TextType::MessageFeedCompleteBonus, "\n\n本日のえさやりボーナス\n<size=120><b>{0}G</b></size>",
     "\n\nDaily feeding reward\n<size=120><b>{0}G</b></size>"},
    {TextType::MessageRewardEarned, "\n\nボーナス報酬\n<size=120><b>{0}G</b></size>\n",
     "\n\nREWARD\n<size=120><b>{0}G</b></size>\n"},
    {TextType::MessageConfirmQuit, "アプリを終了しますか？", "Are you sure you want to quit this app?"},
    {TextType::MessageSaveError, "エラーが発生しました。\nデータを保存できません。",
     "Fatal Error.\nUnable to save data."},
    {TextType::ShopNotEnoughGold, "所持金が足りません。", "You have not enough Gold."},
    {TextType::ShopPurchasedFish, "{0}を\n水槽に入れました。", "You got a {0}."},
    {TextType::ShopPurchaseConfirm, "\n\n\n{0}を\n{1}Gで購入しますか？", "\n\n\nDo you purchase one {0} for {1}G?"},
    {TextType::ShopPurchasedItem, "アイテムを入手しました。\n\n設定メニューで変更できます。",
     "You got a new item.\n\nYou can change decorations\n in the settings."},
    {TextType::ShopItemConfirm, "\n\n\nこのアイテムを\n{0}Gで購入しますか？",
     "\n\n\nDo you purchase this item\nfor {0}G?"},
    {TextType::ShopOwned, "所有数 : {0:#,0}", "Owned : {0:#,0}"},
    {TextType::ShopPrice, "価格 : {0:#,0}G", "Price : {0:#,0}G"},
    {TextType::ShopKeepLimit, "６匹以上は飼うことができません。\n飼育中の魚は設定メニューで売却できます。",
     "Can't keep more than 6 fishes.\nYou can sell your fish in the settings."},
    {TextType::PromptCleaning, "水が汚れています。\nそうじボタンを押してキレイにしよう！",
     "Your fish tank water is dirty.\nTap the clean up button."},
    {TextType::PromptFeeding, "金魚がおなかを空かせています。\n画面をタッチしてエサをあげましょう。",
     "Your fish is hungry.\nTap the screen to feed."},
    {TextType::NotificationFeeding1, "金魚がおなかを空かせています。", "Your fish is hungry."},
    {TextType::NotificationFeeding2, "エサをあげましょう。", "Let's feed the fish."},
    {TextType::NotificationCleaning1, "水が汚れています。", "Your fish tank tank is dirty."},
    {TextType::NotificationCleaning2, "そうじをしましょう。", "Let's clean it up."},
    {TextType::WhatsNew, "---  更新情報  ---\n\n・装飾アイテム「流木」を追加しました。",
     "---  What's New  ---\n\n- Added new item, driftwood."},
    {TextType::HelpToTranslate, "このアプリの翻訳に協力する", "Help to translate this app"},
    {TextType::TransferBtn, "データ引き継ぎ", "Data Transfer"},
    {TextType::TransferDescription, "現在のデータをサーバーに保存し、\n新しいスマホで復元することができます。",
     "You can transfer App data\nto a new device via cloud backup."},
    {TextType::CreateBackup, "サーバーに保存する", "Create backup"},
    {TextType::Restore, "復元する", "Restore from backup"},
    {TextType::EnterCode, "引き継ぎコードを入力してください", "Enter your code to restore."},
    {TextType::EnterCodeHere, "ここに入力...", "Enter the code here..."},
    {TextType::BackupCompleted,
     "保存が完了しました。\n下記の引き継ぎコードをメモして\n新しいスマホで復元してください。\n<size=140>{0}</size>",
     "Backup completed.\nKeep the code in a safe place.\nYou will need it in order to restore a "
     "backup.\n<size=140>{0}</size>"},
    {TextType::DataNotFound, "データが見つかりません。\n引き継ぎコードに間違いがないか\nご確認ください。",
     "The backup is not found.\nCheck if the code is correct."},
    {TextType::RestoreCompleted,
     "データを復元しました。\nアプリをいったん終了してください。\n\n<color=#707070>（コードは再使用できません）</"
     "color>",
     "The restoration is complete.\nPlease quit and restart the app.\n\n<color=#707070>(The code is expired.)</color>"},
    {TextType::SaveErrorDiskFull, "ディスクの空きがありません。", "The disk is full."},
    {TextType::SaveErrorReadOnly, "データの保存先に書き込めません。", "The data folder cannot be written to."},
    {TextType::SaveErrorCannotRead, "保存データを読み込めません。", "The saved data cannot be read."},
    {TextType::SaveDamaged,
     "水槽のデータを読み込めませんでした。\nファイルが壊れています。\nファイルはそのまま残してあります：\n{0}",
     "Your tank could not be read:\nthe save file is damaged.\nThe file is kept as it is:\n{0}"},
    {TextType::BtnNewTank, "新しい水槽をはじめる", "Start a new tank"},
    {TextType::SaveKeptAs, "壊れたファイルは\n{0}\nとして残してあります。", "The damaged file is kept as\n{0}"},
    {TextType::RestoreNotASave, "このバックアップは\nこのアプリのデータではありません。",
     "This backup is not a save\nof this app."},
    {TextType::OptionsTextSize, "文字の大きさ", "Text size"},
    {TextType::OptionsTextSizeValue, "{0}％", "{0}%"},
    {TextType::ReviewRate, "評価する", "Rate Pondrel"},
    {TextType::ReviewLater, "あとで", "Not now"},
    {TextType::VideoTitle, "Pondrelの金魚たち", "The goldfish of Pondrel"},
    {TextType::VideoVariety, "{1}品種中 {0}番目", "variety {0} of {1}"},
    {TextType::VideoRewardIn, "あと{0}秒で報酬", "Reward in {0} s"},
    {TextType::VideoRewardEarned, "報酬を獲得　{0}秒後に閉じます", "Reward earned · closes in {0}"},
    {TextType::VideoAdLabel, "広告 · {0}", "Ad · {0}"},
    {TextType::AdNetworkPrimary, "メイン広告ネットワーク", "primary network"},
    {TextType::AdNetworkAlternate, "予備の広告ネットワーク", "alternate network"},
    {TextType::TransferNetworkFailed,
     "サーバーとの通信に失敗しました。\nネットワーク接続をご確認のうえ\nもう一度お試しください。",
     "The connection to the server failed.\nPlease check your network connection\nand try again."},
    {TextType::TransferServerFailed, "サーバーでエラーが発生しました。\nしばらくしてから\nもう一度お試しください。",
     "The server could not finish the request.\nPlease try again later."},
    {TextType::TransferCodeFailed, "引き継ぎコードを取得できませんでした。\nしばらくしてから\nもう一度お試しください。",
     "Could not get a transfer code.\nPlease try again later."},
    {TextType::TransferInvalidCode, "引き継ぎコードが正しくありません。\nご確認ください。",
     "The code is not valid.\nCheck if the code is correct."},
    {TextType::TransferSaveUnreadable, "データを読み込めないため\nバックアップできません。",
     "The app data cannot be read,\nso it cannot be backed up."},
    {TextType::TransferSaveUnwritable, "データを書き込めないため\n復元できません。",
     "The app data cannot be written,\nso the backup cannot be restored."},
    {TextType::BatteryCharging, "充電中", "Charging"},
    {TextType::LinkNotOpened, "リンクを開けませんでした。\n<size=30>{0}</size>",
     "The link could not be opened.\n<size=30>{0}</size>"},
    {TextType::BannerCaption, "リーフリング：じぶんだけのサンゴ礁", "Reefling: build a reef of your own"},
};

// Holds when each row's id equals its index. It is constexpr so that the static_assert below can
// run it during compilation, at no cost to the running game.
constexpr bool RowsFollowTextType() {
  // Row 0 must be the enumerator with value 0, row 1 the one with value 1, and so on. If the rows
  // at 1 and 2 were swapped, the loop would stop at i = 1 on finding an id of 2.
  for (size_t i = 0; i < std::size(kTextRows); ++i)
    if (static_cast<size_t>(kTextRows[i].id) != i) return false;
  return true;
}
// Catches what the order check cannot: with a new enumerator just before TEXT_COUNT_END and no row
// for it, the existing rows would still be in order, and a lookup of the new id would throw only
// at run time. TEXT_COUNT_END serves as the count, so it has to stay last and has no row of its
// own.
static_assert(std::size(kTextRows) == static_cast<size_t>(TextType::TEXT_COUNT_END),
              "TextType and kTextRows must list the same ids");
// Catches what the count cannot: two swapped rows, or one row doubled while another is left out,
// keep the total right but would show the wrong text. Together the two checks prove that each id
// from 0 up to the count has exactly one row.
static_assert(RowsFollowTextType(), "kTextRows must be in TextType order: the table is indexed by the id");

// No check guards the order here, unlike the text rows. A row inserted or removed in the middle
// shifts the name of every later fish id, so new fish belong at the end. The upper limit follows
// the array by itself: 31 rows allow ids 0-30, and a 32nd would allow 31. The numbers beside the
// rows and the range in the header have to be updated by hand.
constexpr NameRow kFishNames[] = {
    {"リュウキン　赤白", "Red&White Ryukin"},      // 0
    {"リュウキン　白赤", "White&Red Ryukin"},      // 1
    {"リュウキン　赤", "Red Ryukin"},              // 2
    {"リュウキン　橙", "Orange Ryukin"},           // 3
    {"リュウキン　赤白黒", "Calico Ryukin #1"},    // 4
    {"リュウキン　橙白黒", "Calico Ryukin #2"},    // 5
    {"ランチュウ　赤白", "Red&White Ranchu"},      // 6
    {"ランチュウ　橙", "Orange Ranchu"},           // 7
    {"ランチュウ　赤", "Red Ranchu"},              // 8
    {"ランチュウ　赤白黒", "Calico Ranchu"},       // 9
    {"ランチュウ　赤黒", "Red&Black Ranchu"},      // 10
    {"ランチュウ　黒", "Black Ranchu"},            // 11
    {"デメキン　黒", "Black Moor"},                // 12
    {"デメキン　赤", "Red Telescope"},             // 13
    {"デメキン　赤白黒", "Calico Telescope"},      // 14
    {"シュブンキン #1", "Shubunkin #1"},           // 15
    {"シュブンキン #2", "Shubunkin #2"},           // 16
    {"シュブンキン #3", "Shubunkin #3"},           // 17
    {"シュブンキン #4", "Shubunkin #4"},           // 18
    {"シュブンキン #5", "Shubunkin #5"},           // 19
    {"シュブンキン #6", "Shubunkin #6"},           // 20
    {"オランダ獅子頭　赤", "Red Oranda"},          // 21
    {"オランダ獅子頭　橙", "Orange Oranda"},       // 22
    {"オランダ獅子頭　赤白", "Red&White Oranda"},  // 23
    {"オランダ獅子頭　黒", "Black Oranda"},        // 24
    {"タンチョウ", "Red Cap Oranda"},              // 25
    {"アズマニシキ", "Calico Oranda"},             // 26
    {"コメット #1", "Sarasa Comet #1"},            // 27
    {"コメット #2", "Sarasa Comet #2"},            // 28
    {"ゴールデンコメット", "Yellow Comet #3"},     // 29
    {"ホワイトコメット", "White Comet #4"},        // 30
};
// Row 0 is a real entry, so id 0 yields "None" as a name to show and is not an error. Removing it
// would move each substrate down by one.
constexpr NameRow kSubstrateNames[] = {
    {"なし", "None"},                 // 0
    {"大磯砂", "Black Gravel"},       // 1
    {"田砂", "Sand"},                 // 2
    {"五色砂利", "Colorful Gravel"},  // 3
    {"白砂", "White Sand"},           // 4
};
// Position is the id here too: id 3 gives "土管" or "Clay Pipe", and id 5 is past the end and
// throws.
constexpr NameRow kDecoNames[] = {
    {"なし", "None"},            // 0
    {"丸石", "Rounded Stones"},  // 1
    {"山谷石", "Black Rocks"},   // 2
    {"土管", "Clay Pipe"},       // 3
    {"流木", "Driftwood"},       // 4
};
// The shortest list: ids 0-2 are accepted, and 3 already throws.
constexpr NameRow kPlantNames[] = {
    {"なし", "None"},                 // 0
    {"マツモ", "Ceratophyllum"},      // 1
    {"バリスネリア", "Vallisneria"},  // 2
};
// Has no "None" row, unlike the three lists above: id 0 is the blue background, so a zero cannot
// stand for "no background" in a lookup.
constexpr NameRow kBgNames[] = {
    {"青", "Blue"},             // 0
    {"黄色", "Yellow"},         // 1
    {"緑", "Green"},            // 2
    {"赤", "Red"},              // 3
    {"白", "White"},            // 4
    {"黒+青", "Black & Blue"},  // 5
    {"黒+金", "Black & Gold"},  // 6
    {"夜空", "Night Sky"},      // 7
};

using Row = std::array<std::string, 2>;
using Table = std::vector<Row>;

// Takes the array by reference so that N is deduced from it. A pointer parameter would lose the
// length, and a length passed by hand could drift from the rows.
template <class R, size_t N>
Table MakeTable(const R (&rows)[N]) {
  Table t;
  // The final size is known, so one allocation holds all rows and none is moved while the table
  // fills.
  t.reserve(N);
  // Fixes the column order that the lookups rely on: index 0 is Japanese, index 1 is English. The
  // explicit std::string is needed because a string_view does not convert to one implicitly, and
  // owned strings are needed because the getters return references to std::string.
  for (const R& r : rows) t.push_back({std::string(r.ja), std::string(r.en)});
  return t;
}

// The six lists, made once at the first lookup and kept unchanged for the whole process.
struct Tables {
  // Each member is built from its own constexpr array and from no other member, so their order
  // here does not matter.
  Table texts = MakeTable(kTextRows);
  Table fishNames = MakeTable(kFishNames);
  Table substrateNames = MakeTable(kSubstrateNames);
  Table decoNames = MakeTable(kDecoNames);
  Table plantNames = MakeTable(kPlantNames);
  Table bgNames = MakeTable(kBgNames);
};

// The single access point to the tables. Handing out a const reference keeps callers from adding
// rows, which could move the strings and break references already given out.
const Tables& tables() {
  // A function-local static is built when control first reaches it, and the language guarantees
  // that this happens once even if several threads arrive together. A lookup made while another
  // file's globals are being initialised therefore still finds complete tables.
  static const Tables t;
  return t;
}

// Not cached, so a changed setting takes effect at the next lookup.
bool Japanese() {
  // The match is exact: "ja" selects Japanese, while "JA" or "ja_JP" would fall to English, as
  // would an empty value.
  return DataManager::language.Get() == "ja";
}

// Shared by the getters that follow the stored language. The argument what only names the kind of
// id in the error message and does not affect the result. The id is 64 bits wide and signed, so a
// negative int32_t arrives as it is and can be rejected.
const std::string& Lookup(const Table& table, int64_t id, const char* what) {
  // Must come before the cast to size_t, which would turn -1 into a huge index. For fish id 31 the
  // table size is 31, so the test holds and the message reads "fish type id 31 is outside 0-30;
  // pass only ids of the catalogue". The size() - 1 in it cannot wrap, since each table comes from
  // an array with at least one row.
  if (id < 0 || id >= static_cast<int64_t>(table.size()))
    throw std::out_of_range(std::string(what) + " id " + std::to_string(id) + " is outside 0-" +
                            std::to_string(table.size() - 1) + "; pass only ids of the catalogue");
  // The language is read only once the id has passed. The result refers to one column's string, so
  // a reference kept across a language switch stays valid but still shows the old language; look
  // the text up again to follow the switch.
  return table[static_cast<size_t>(id)][Japanese() ? 0 : 1];
}

}  // namespace

const std::string& LanguageHelper::GetText(TextType textType) {
  // The placeholders come back unfilled: StatusUserGold returns "You have {0:#,0}G" in English,
  // and the caller formats it.
  return Lookup(tables().texts, static_cast<int64_t>(textType), "TextType");
}
// Bypasses Lookup because that would consult the stored language. The table is shared, so for the
// same id and language both overloads return the very same string object.
const std::string& LanguageHelper::GetText(TextType textType, const std::string& language) {
  const auto id = static_cast<size_t>(textType);
  // One comparison covers both ends: a negative enum value has become a huge number in the cast to
  // size_t. TEXT_COUNT_END equals the table size and so is rejected as well.
  if (id >= tables().texts.size())
    throw std::out_of_range("TextType id " + std::to_string(id) + " is outside the table");
  // The same exact match and column order as in Lookup; a change to either has to be made in both
  // places.
  return tables().texts[id][language == "ja" ? 0 : 1];
}
const std::string& LanguageHelper::GetFishName(int32_t fish_id) {
  return Lookup(tables().fishNames, fish_id, "fish type");
}
const std::string& LanguageHelper::GetSubstrateName(int32_t id) {
  return Lookup(tables().substrateNames, id, "substrate");
}
const std::string& LanguageHelper::GetDecoName(int32_t id) {
  return Lookup(tables().decoNames, id, "ornament");
}
const std::string& LanguageHelper::GetPlantName(int32_t id) {
  return Lookup(tables().plantNames, id, "plant");
}
const std::string& LanguageHelper::GetBGName(int32_t id) {
  return Lookup(tables().bgNames, id, "background");
}

// Reports the device's language and does not store it. The lookups above follow
// DataManager::language, so calling this changes no text.
std::string LanguageHelper::GetLanguageCode() {
  return DeviceLanguageCode();
}

std::string LanguageHelper::LanguageCodeFor(std::string_view name) {
  // The leading :: is essential. Inside this member the plain name would find the member itself
  // first, and the call would recurse without end instead of reaching the free function.
  return ::LanguageCodeFor(name);
}
