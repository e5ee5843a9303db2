/*
 * Holds the game's saved state: one open SaveFile, typed values that cache what they load from it,
 * and the rules that derive satiety, cleanliness and day count from stored dates. Open has to run
 * before a value is read or written, as Store asserts. Raising the generation counter makes the
 * caches load again, which opening a file, holding a bad one and starting a new tank depend on.
 * Satiety is written by moving feed_date into the past, so its setter and getter must stay inverse
 * to each other. Changes that belong together share a SaveBatch.
 */
#include "state/data_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "state/trusted_time.h"
#include "platform/device/language_code.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/storage/save_file.h"
#include "state/fish_record.h"
#include "state/save_schema.h"

namespace {
const char* Bool(bool b) {
  return b ? "True" : "False";
}
}  // namespace

// ---- the save file ----------------------------------------------------------------------------------------

namespace stored_value_detail {
namespace {
std::unique_ptr<SaveFile> openFile;
// Only counts up, through Reset as well, so that a cache filled from an earlier file does not pass
// for a current one.
uint32_t generation = 0;
std::optional<DataManager::SaveProblem> startProblem;
}  // namespace

void Invalidate() {
  ++generation;
}

// openFile keeps the ownership. The reference ends with the next Open or Reset, so it is fetched
// anew for each access.
SaveFile& Store() {
  PONDREL_ASSERT(openFile, "The save file is not open. Call DataManager::Open(folder) at start.");
  return *openFile;
}
uint32_t Generation() {
  return generation;
}
int32_t Load(const char* key, int32_t fallback) {
  return Store().LoadInt(key, fallback);
}
bool Load(const char* key, bool fallback) {
  return Store().LoadBool(key, fallback);
}
std::string Load(const char* key, const std::string& fallback) {
  return Store().LoadString(key, fallback);
}
DateTime Load(const char* key, DateTime fallback) {
  return Store().LoadDateTime(key, fallback);
}
void Save(const char* key, int32_t value) {
  Store().SaveInt(key, value);
}
void Save(const char* key, bool value) {
  Store().SaveBool(key, value);
}
void Save(const char* key, const std::string& value) {
  Store().SaveString(key, value);
}
void Save(const char* key, DateTime value) {
  Store().SaveDateTime(key, value);
}
bool Exists(const char* key) {
  return Store().KeyExists(key);
}
}  // namespace stored_value_detail

namespace sv = stored_value_detail;

// ---- stored values ----------------------------------------------------------------------------------------

constinit StoredValue<int32_t> DataManager::UserGold{
    "UserGold",
    0,
    {.loaded = [](const int32_t& v) { UserGoldView = static_cast<float>(v); },
     .stored = [](const int32_t& v) { UserGoldViewStep = (static_cast<float>(v) - UserGoldView.Get()) / 45.0f; }}};
StoredValue<bool> DataManager::isClockMode{"isClockMode", false};
DataManager::StartTime DataManager::start_time;
// A new tank starts half clean, as 3.5 of the 7 days give 50 percent.
StoredValue<DateTime> DataManager::cleanup_date{
    "cleanup_date",
    DateTime(),
    {.makeDefault = [] { return TrustedTime::currentDate().AddDays(-3.5); },
     .loaded = [](const DateTime& v) { Debug::Log("LOADED _cleanup_date=" + v.ToString()); }}};
// With 24 of the 48 hours gone, a new tank starts at a satiety of 50.
constinit StoredValue<DateTime> DataManager::feed_date{
    "feed_date",
    DateTime(),
    {.makeDefault = [] { return TrustedTime::currentDate().AddHours(-24); },
     .loaded = [](const DateTime& v) { Debug::Log("LOADED _feed_date=" + v.ToString()); }}};
// One day back, so that the first feeding bonus does not have to wait for a day to pass.
StoredValue<DateTime> DataManager::feed_bonus_date{
    "feed_bonus_date",
    DateTime(),
    {.makeDefault = [] { return TrustedTime::currentDate().AddDays(-1); },
     .loaded = [](const DateTime& v) { Debug::Log("LOADED _feed_bonus_date=" + v.ToString()); }}};
StoredValue<DateTime> DataManager::grow_date{
    "grow_date",
    DateTime(),
    {.makeDefault = [] { return TrustedTime::currentDate(); },
     .loaded =
         [](const DateTime& v) {
           Debug::Log("grow_date LOADED " + v.ToString() + " server=" + Bool(TrustedTime::succeeded));
         },
     .stored = [](const DateTime& v) { Debug::Log("SAVE grow_date=" + v.ToString()); }}};
DataManager::RewardWatchCount DataManager::reward_watch_count;
DataManager::RewardWatchDate DataManager::reward_watch_date;
StoredValue<TUTORIL_STATUS> DataManager::tutorial_status{"tutorial_status", P0_INTRO_MESSAGE};
StoredValue<int32_t> DataManager::BGM{"BGM", 1};
StoredValue<bool> DataManager::waterSound{"waterSound", true};
StoredValue<bool> DataManager::NeverSleep{"NeverSleep", true};
StoredValue<int32_t> DataManager::TextSize{"TextSize", 0};
StoredValue<int32_t> DataManager::date_format{"date_format", 0};
DataManager::Language DataManager::language;
StoredValue<int32_t> DataManager::reviewAsked{"reviewAsked", 0};
// Only the value 2, AUTO_FEED_ON below, turns automatic feeding on; the default 1 does not.
StoredValue<int32_t> DataManager::AutoFeed{"AutoFeed", 1};
StoredValue<int32_t> DataManager::bg_type{"bg_type", 0};
StoredValue<int32_t> DataManager::substrate{"substrate", 0};
// The limit caps the counter from above only. A negative count passes, and NextPrice treats it as
// 0.
StoredValue<int32_t> DataManager::SubstrateMax{
    "SubstrateMax", 0, {.limit = [](int32_t v) { return std::min(v, SUBSTRATE_NUM); }}};
StoredValue<int32_t> DataManager::deco{"deco", 0};
StoredValue<int32_t> DataManager::DecoMax{"DecoMax", 0, {.limit = [](int32_t v) { return std::min(v, DECO_NUM); }}};
StoredValue<int32_t> DataManager::plant{"plant", 0};
StoredValue<int32_t> DataManager::PlantMax{"PlantMax", 0, {.limit = [](int32_t v) { return std::min(v, PLANT_NUM); }}};
DataManager::UncachedText DataManager::whatsNewVersion{"whatsNewVersion"};
DataManager::TransferCode DataManager::transferCode;
DataManager::FishList DataManager::player_fish_list;
DataManager::SatietyRate DataManager::satiety_rate;
DataManager::Cleanliness DataManager::cleanliness;
DataManager::DayCount DataManager::day_count;

// ---- values with rules of their own -----------------------------------------------------------------------

DateTime DataManager::StartTime::Get() const {
  if (!loaded_) {
    // Held but not stored: the first synchronisation stores the real first day.
    value_ = sv::Store().LoadDateTime("start_time", TrustedTime::currentDate());
    loaded_ = true;
    Debug::Log("start_time DUMMY " + value_.ToString() + " server=" + Bool(TrustedTime::succeeded));
  }
  return value_;
}

void DataManager::StartTime::Set(DateTime date) {
  // The first day is written once per save file. With the key present a later date is ignored, so
  // day_count keeps its origin; without it the provisional date from Get is replaced.
  if (sv::Exists("start_time")) return;
  value_ = date;
  loaded_ = true;
  sv::Save("start_time", date);
}

bool DataManager::RewardWatchCount::ResetDue() {
  // Without a stored date no video has been counted yet, and the fallback date must not be taken
  // for one.
  if (!reward_watch_date.stored()) return true;
  // A later date alone does not reset the count; the time must have been obtained successfully
  // too.
  return TrustedTime::succeeded && CalendarDaysBetween(reward_watch_date.Get(), TrustedTime::currentDate()) > 0;
}

int32_t DataManager::RewardWatchCount::Get() const {
  // The old number stays in the file on a new day and merely reads as 0 until the next Set
  // overwrites it.
  return ResetDue() ? 0 : raw_.Get();
}

void DataManager::RewardWatchCount::Set(int32_t v) {
  SaveBatch batch;
  // Count and date are stored together. On a new day Get has returned 0, so a caller that adds one
  // stores 1 with today's date; on the same day the old date is written back unchanged.
  reward_watch_date.Set(ResetDue() ? TrustedTime::currentDate() : reward_watch_date.Get());
  raw_.Set(v);
}

DateTime DataManager::RewardWatchDate::Get() const {
  if (!loaded_) {
    // Remembered separately because the fallback below looks like a stored date, and ResetDue has
    // to tell the two apart.
    stored_ = sv::Exists("reward_watch_date");
    value_ = sv::Store().LoadDateTime("reward_watch_date", TrustedTime::currentDate());
    loaded_ = true;
  }
  return value_;
}

void DataManager::RewardWatchDate::Set(DateTime date) {
  value_ = date;
  stored_ = true;
  loaded_ = true;
  sv::Save("reward_watch_date", date);
}

const std::string& DataManager::Language::Get() const {
  static const std::string en = "en";
  if (!loaded_) {
    value_ = sv::Exists("language") ? sv::Store().LoadString("language", "") : DeviceLanguageCode();
    loaded_ = true;
  }
  // A device code such as fr reads as en, but value_ keeps the code as it was and nothing is
  // written.
  return value_ == "en" || value_ == "ja" ? value_ : en;
}

void DataManager::Language::Set(const std::string& code) {
  value_ = code;
  loaded_ = true;
  sv::Save("language", code);
}

const std::string& DataManager::UncachedText::Get() const {
  // last_ is there so that a reference can be returned; the next Get overwrites the text behind
  // it.
  last_ = sv::Store().LoadString(key_, "");
  return last_;
}
void DataManager::UncachedText::Set(const std::string& v) {
  sv::Save(key_, v);
}

const std::string& DataManager::TransferCode::Get() const {
  // Without the key the text held in memory stays in force. The generation counter does not clear
  // it, so Reset calls Forget.
  if (sv::Exists("transferCode")) value_ = sv::Store().LoadString("transferCode", "");
  return value_;
}

void DataManager::TransferCode::Set(const std::string& v) {
  value_ = v;
  sv::Save("transferCode", v);
}

// Hands out the live list. Changes to it or to its fish stay in memory until SavePlayerFishList
// writes them.
DataManager::FishList::List& DataManager::FishList::Get() const {
  if (!loaded_) {
    list_.clear();
    // However many records a file holds, the tank takes what it keeps.
    const auto records = LoadFishRecords(sv::Store(), "player_fish_list", size_t(FISH_KEEP_MAX));
    for (const FishRecord& r : records) {
      auto fish = std::make_shared<FishData>(r.fish_type_id, r.born_date, r.body_scale);
      fish->target_body_scale = r.target_body_scale;
      list_.push_back(std::move(fish));
    }
    // The number of records last loaded or saved, which can differ from the size of the list by
    // the time SaveFishRecords is given it.
    fromFile_ = records.size();
    loaded_ = true;
  }
  return list_;
}

// ---- care rules -------------------------------------------------------------------------------------------
// Single precision throughout, as the rules are defined; the float results decide the percent boundaries.

namespace {
constexpr float SATIETY_HOURS = 48;
// One percent of SATIETY_HOURS, 48 / 100. The two must change together, or a stored satiety would
// read back as a different one.
constexpr float HOURS_PER_PERCENT = 0.48f;
constexpr int32_t AUTO_FEED_FLOOR = 80;
constexpr int32_t AUTO_FEED_ON = 2;

// ceil of a percentage, limited to 0..100 before the conversion so that far-off dates cannot overflow.
int32_t Percent(float p) {
  // Rounding up keeps the last percent until the time is fully over: after 47.9 of 48 hours 0.2
  // percent is left and reads as 1.
  return static_cast<int32_t>(std::ceil(std::clamp(p, 0.0f, 100.0f)));
}

// The feed date from which the satiety counts down from `percent`.
DateTime FeedDateFor(DateTime now, int32_t percent) {
  // For 80 percent this goes back 20 x 0.48 = 9.6 hours, and 1 - 9.6 / 48 leads to 80 again.
  const float hours = static_cast<float>(100 - percent) * HOURS_PER_PERCENT;
  return now.AddHours(-static_cast<double>(hours));
}

// The satiety feed_date gives at `now`, without the floor of automatic feeding.
int32_t SatietyFromFeedDate(DateTime now) {
  // A feed date in the future makes h negative and the result more than 100, which Percent cuts
  // back to 100.
  const float h = static_cast<float>((now - DataManager::feed_date.Get()).TotalHours());
  return Percent((h / -SATIETY_HOURS + 1.0f) * 100.0f);
}
}  // namespace

int32_t DataManager::SatietyRate::Get() const {
  const int32_t s = SatietyFromFeedDate(TrustedTime::currentDate());
  // The floor changes only what is read; feed_date goes on ageing underneath until
  // StoreAutoFeedFloor moves it.
  return s < AUTO_FEED_FLOOR && AutoFeed.Get() == AUTO_FEED_ON ? AUTO_FEED_FLOOR : s;
}

// Makes the floor that Get reports real. A feed_date worth 30 percent is moved to 9.6 hours ago,
// so that it gives 80 by itself and counts down from there, even if automatic feeding is then
// switched off.
void DataManager::SatietyRate::StoreAutoFeedFloor() const {
  const DateTime now = TrustedTime::currentDate();
  if (SatietyFromFeedDate(now) < AUTO_FEED_FLOOR && AutoFeed.Get() == AUTO_FEED_ON) {
    feed_date = FeedDateFor(now, AUTO_FEED_FLOOR);
  }
}

void DataManager::SatietyRate::Set(int32_t v) {
  v = std::clamp(v, 0, 100);
  // 0, and with it a negative value, is ignored: satiety reaches 0 by the passing of time alone.
  if (v == 0) return;
  SaveBatch batch;  // the meal and the restarted growth clock are one change
  StoreAutoFeedFloor();
  // A starving tank restarts its growth clock when the fish eat again.
  if (Get() == 0) grow_date = TrustedTime::currentDate();
  // Has to follow the check for 0, which reads the old feed_date. Stored earlier, the new date
  // would hide that the tank was starving and the growth clock would not restart.
  feed_date = FeedDateFor(TrustedTime::currentDate(), v);
}

int32_t DataManager::Cleanliness::Get() const {
  const float t = static_cast<float>((TrustedTime::currentDate() - cleanup_date.Get()).TotalDays());
  // Falls from 100 to 0 in seven days: after two days 71.4 percent is left and reads as 72.
  return Percent((t / -7.0f + 1.0f) * 100.0f);
}

int32_t DataManager::DayCount::Get() const {
  // The first day counts as 1, and a start date in the future is held at 1 as well.
  return std::max(1, CalendarDaysBetween(start_time.Get(), TrustedTime::currentDate()) + 1);
}

bool DataManager::CanGetCleanUpBonus() {
  // An old date is not enough: as long as TrustedTime has not succeeded, no bonus is due.
  return CalendarDaysBetween(cleanup_date.Get(), TrustedTime::currentDate()) >= 1 && TrustedTime::succeeded;
}

bool DataManager::CanGetFeedBonus() {
  return CalendarDaysBetween(feed_bonus_date.Get(), TrustedTime::currentDate()) >= 1 && TrustedTime::succeeded;
}

// ---- fish list and file -----------------------------------------------------------------------------------

std::shared_ptr<FishData> DataManager::AddPlayerFish(int32_t fish_type, DateTime born_date, float body_size) {
  auto fish = std::make_shared<FishData>(fish_type, born_date, body_size);
  // Changes the list in memory and checks no limit. Callers keep to FISH_KEEP_MAX, as a later load
  // takes no more records than that.
  player_fish_list.Get().push_back(fish);
  return fish;
}

void DataManager::RemovePlayerFish(int32_t index) {
  auto& list = player_fish_list.Get();
  // An index outside the list is ignored. The removed fish lives on while somebody still holds its
  // shared_ptr.
  if (index >= 0 && static_cast<size_t>(index) < list.size()) list.erase(list.begin() + index);
}

void DataManager::SavePlayerFishList() {
  // Going through Get loads the list first, so saving before the first read does not write an
  // empty tank.
  const auto& list = player_fish_list.Get();
  if (!list.empty()) {
    std::ostringstream s;
    s << list.front()->body_scale;
    Debug::Log("SavePlayerFishList scale=" + s.str());
  }
  std::vector<FishRecord> records;
  records.reserve(list.size());
  for (const auto& f : list) records.push_back({f->fish_type_id, f->born_date, f->body_scale, f->target_body_scale});
  SaveFishRecords(sv::Store(), "player_fish_list", records, player_fish_list.fromFile_);
  player_fish_list.fromFile_ = records.size();
}

void DataManager::Open(const std::string& folder) {
  // Closes the previous file and outdates the caches first, so that no value of one folder is
  // carried into another.
  Reset();
  sv::openFile = std::make_unique<SaveFile>(folder + "/" + SAVE_FILE_NAME);
  // One line before and one after each rewrite: a log cut off by a crash tells what the file must hold.
  sv::openFile->SetRewriteObserver([](bool done, const std::vector<std::string>& keys, uint64_t digest) {
    // Room for the sign, 16 hex digits and the terminator, 18 characters in all.
    char hex[20];
    std::snprintf(hex, sizeof hex, "#%016llx", static_cast<unsigned long long>(digest));
    std::string line = done ? "saved: " : "saving ";
    // Keys are listed only once the rewrite is done, so the earlier line carries just the digest
    // to compare with.
    for (size_t i = 0; done && i < keys.size(); ++i) line += (i ? "," : "") + keys[i];
    Debug::Log(line + (done ? " " : "") + hex);
  });
}

DataManager::SaveProblem DataManager::CheckSaveAtStart() {
  sv::startProblem.reset();
  const SaveFile::CheckResult r = sv::Store().Check(SaveSchema());
  if (r.health == SaveFile::Health::Ok) return {};
  SaveProblem p{r.health == SaveFile::Health::Damaged ? SaveHealth::Damaged : SaveHealth::CannotRead, r.reason,
                r.errnum};
  sv::Store().Hold();
  // Values read before the check came from the file now on hold, so they are dropped. The hold
  // lasts until StartNewTank calls Release.
  sv::Invalidate();
  sv::startProblem = p;
  return p;
}

const DataManager::SaveProblem* DataManager::saveProblem() {
  // The pointer is valid until the next check, StartNewTank or Reset.
  return sv::startProblem ? &*sv::startProblem : nullptr;
}

std::optional<std::string> DataManager::StartNewTank(std::string& error) {
  SaveFile& file = sv::Store();
  const auto kept = file.SetAside(error);
  // When the old file cannot be set aside nothing else changes: the hold and the reported problem
  // both remain.
  if (!kept) return std::nullopt;
  file.Release();
  sv::Invalidate();  // every value reads the new, empty file
  sv::startProblem.reset();
  Debug::Log("A new tank; the damaged save file was kept as " + *kept);
  return kept;
}

bool DataManager::IsOpen() {
  return sv::openFile != nullptr;
}

void DataManager::Reset() {
  // From here until the next Open, each access through Store fails its assertion.
  sv::openFile.reset();
  sv::startProblem.reset();
  ++sv::generation;  // every cache now reads as not loaded
  // Applies until RemoteConfigManager stores the fetched limit or its own fallback.
  RewardMaxCount = 10;
  UserGoldView = 0;
  UserGoldViewStep = 0;
  transferCode.Forget();
}

void DataManager::ClearAllData() {
  // Acts on the file alone; the generation does not move here, so dropping the caches is left to
  // Open or Reset.
  sv::Store().DeleteFile();
}
