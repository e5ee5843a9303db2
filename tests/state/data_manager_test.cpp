/*
 * Checks how DataManager's static values relate to the save file: what a read returns, what a
 * write stores at once, and what happens when the file is missing, damaged or cannot be written. A
 * test either assigns a value and looks into the file through a SaveFile, or prepares the file
 * first and then reads the value. That order matters because most values are loaded at their first
 * read and held in memory afterwards. Date rules also depend on the fixture's clock, which SetNow
 * moves and Synchronise marks as trusted. Two tests reach across runs, one by forking a child and
 * one by opening DataManager again.
 */
#include "state/data_manager.h"
#include "state/fish_record.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/engine/log.h"
#include "state_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

using DataManagerTest = StateTest;

TEST_F(DataManagerTest, FirstStartReadsDefaultsAndWritesNothing) {
  // The default language comes from the device locale, so the locale is set before language is
  // read.
  app.device().SetLanguage("ja_JP.UTF-8");
  EXPECT_EQ(int(DataManager::UserGold), 0);
  EXPECT_EQ(int(DataManager::BGM), 1);
  EXPECT_TRUE(DataManager::waterSound);
  EXPECT_TRUE(DataManager::NeverSleep);
  EXPECT_FALSE(DataManager::isClockMode);
  EXPECT_EQ(int(DataManager::AutoFeed), 1);
  EXPECT_EQ(int(DataManager::date_format), 0);
  EXPECT_EQ(int(DataManager::reviewAsked), 0);
  EXPECT_EQ(DataManager::tutorial_status, P0_INTRO_MESSAGE);
  for (auto* v : {&DataManager::bg_type, &DataManager::substrate, &DataManager::deco, &DataManager::plant,
                  &DataManager::SubstrateMax, &DataManager::DecoMax, &DataManager::PlantMax})
    EXPECT_EQ(int(*v), 0) << v->key();
  EXPECT_TRUE(DataManager::player_fish_list.empty());
  EXPECT_EQ(std::string(DataManager::language), "ja");
  EXPECT_EQ(DataManager::whatsNewVersion.Get(), "");
  EXPECT_EQ(DataManager::transferCode.Get(), "");
  EXPECT_EQ(int(DataManager::BackgroundMax), 8);
  EXPECT_EQ(int(DataManager::BGMMax), 5);
  // Date defaults are relative to the first read; the tank starts half clean and half fed.
  EXPECT_EQ(DataManager::cleanup_date.Get(), now.AddDays(-3.5));
  EXPECT_EQ(DataManager::feed_date.Get(), now.AddHours(-24));
  EXPECT_EQ(DataManager::feed_bonus_date.Get(), now.AddDays(-1));
  EXPECT_EQ(DataManager::grow_date.Get(), now);
  EXPECT_EQ(DataManager::start_time.Get(), now);
  // Satiety runs out over 48 hours and cleanliness over 7 days, so defaults of 24 hours and 3.5
  // days ago both read 50.
  EXPECT_EQ(int(DataManager::satiety_rate), 50);
  EXPECT_EQ(int(DataManager::cleanliness), 50);
  EXPECT_EQ(int(DataManager::day_count), 1);
  // None of the reads above may create the file.
  EXPECT_FALSE(fs::exists(SavePath()));

  // The defaults were fixed at the first read: a later clock does not move them.
  SetNow(now.AddHours(5));
  // The fixed date was 24 hours back and the clock has moved on by 5, which makes 29.
  EXPECT_EQ(DataManager::feed_date.Get(), now.AddHours(-29));

  // The log lines date from the first read, so the 5 hours added to the clock are taken off again.
  EXPECT_TRUE(app.Logged("LOADED _cleanup_date=" + now.AddHours(-5).AddDays(-3.5).ToString()));
  EXPECT_TRUE(app.Logged("LOADED _feed_date="));
  EXPECT_TRUE(app.Logged("LOADED _feed_bonus_date="));
  EXPECT_TRUE(app.Logged("grow_date LOADED " + now.AddHours(-5).ToString() + " server=False"));
  EXPECT_TRUE(app.Logged("start_time DUMMY " + now.AddHours(-5).ToString() + " server=False"));
}

TEST_F(DataManagerTest, EnglishDeviceAndUnknownStoredLanguage) {
  app.device().SetLanguage("en_US.UTF-8");
  // Each key in the file maps to an object with its type and value. The file is in place before
  // language is read for the first time.
  WriteFile(SavePath(), R"({"language": {"__type": "string", "value": "fr"}})");
  // A stored "fr" reads as "en" and stays in the file until the language is changed.
  EXPECT_TRUE(DataManager::language == "en");
  EXPECT_EQ(Disk().LoadString("language", ""), "fr");
  DataManager::language = "ja";
  EXPECT_EQ(DataManager::language.Get(), "ja");
  EXPECT_EQ(Disk().LoadString("language", ""), "ja");
}

TEST_F(DataManagerTest, WritesGoThroughAndReadBackNextStart) {
  DataManager::UserGold = 1200;
  DataManager::isClockMode = true;
  DataManager::tutorial_status = TUTORIL_STATUS::P2_FEED;
  DataManager::BGM = 0;
  DataManager::bg_type = 7;
  DataManager::cleanup_date = now.AddDays(-2);
  DataManager::whatsNewVersion = "1.4.0";
  DataManager::transferCode = "K7Q2M9";
  // No save call comes before this: each assignment has already stored its value. The fallbacks
  // passed to the loads below differ from the written values, so a key that never reached the file
  // fails its check.
  SaveFile& d = Disk();
  EXPECT_EQ(d.LoadInt("UserGold", 0), 1200);
  EXPECT_TRUE(d.LoadBool("isClockMode", false));
  // The enum is stored as its number, P2_FEED being 2.
  EXPECT_EQ(d.LoadInt("tutorial_status", 0), 2);
  EXPECT_EQ(d.LoadInt("BGM", 1), 0);
  EXPECT_EQ(d.LoadInt("bg_type", 0), 7);
  EXPECT_EQ(d.LoadDateTime("cleanup_date", DateTime()), now.AddDays(-2));
  EXPECT_EQ(d.LoadString("whatsNewVersion", ""), "1.4.0");
  EXPECT_GT(DataManager::tutorial_status, 1);
}

// UserGoldView is the amount that runs after the real gold, and each write sets its step to the
// remaining difference divided by 45. From 900 to 1200 that is 300 / 45, about 6.67 a step.
TEST_F(DataManagerTest, GoldViewFollowsLoadAndWrites) {
  WriteFile(SavePath(), R"({"UserGold": {"__type": "int", "value": 900}})");
  EXPECT_EQ(int(DataManager::UserGold), 900);
  EXPECT_EQ(float(DataManager::UserGoldView), 900.0f);
  DataManager::UserGold = DataManager::UserGold + 300;
  EXPECT_FLOAT_EQ(DataManager::UserGoldViewStep, 300.0f / 45.0f);
  // With the view at 1100 and the gold dropping from 1200 to 1000, the difference is -100, so the
  // step turns negative.
  DataManager::UserGoldView = 1100;
  DataManager::UserGold -= 200;  // 1000: the view counts down
  EXPECT_FLOAT_EQ(DataManager::UserGoldViewStep, -100.0f / 45.0f);
}

// The upper limits are 4 for substrate, 4 for decorations and 2 for plants. Values below zero are
// not limited, as the -1 case shows.
TEST_F(DataManagerTest, DecorationCountersAreLimitedToTheCatalogue) {
  struct Case {
    StoredValue<int32_t>* counter;
    int written, held;
  };
  for (const Case& c : {Case{&DataManager::SubstrateMax, 9, 4}, Case{&DataManager::SubstrateMax, -1, -1},
                        Case{&DataManager::DecoMax, 5, 4}, Case{&DataManager::DecoMax, 3, 3},
                        Case{&DataManager::PlantMax, 3, 2}, Case{&DataManager::PlantMax, 2, 2}}) {
    *c.counter = c.written;
    EXPECT_EQ(int(*c.counter), c.held) << c.counter->key() << " = " << c.written;
    // The file holds the limited value, not the one assigned. The fallback 99 lies outside all the
    // limits, so a missing key cannot pass.
    EXPECT_EQ(Disk().LoadInt(c.counter->key(), 99), c.held) << c.counter->key();
  }
}

TEST_F(DataManagerTest, StartTimeIsWrittenOnce) {
  const DateTime first = now.AddDays(-1);
  DataManager::start_time = first;
  // A first day that is already set wins, so this assignment changes neither memory nor file.
  DataManager::start_time = now;
  EXPECT_EQ(DataManager::start_time.Get(), first);
  EXPECT_EQ(Disk().LoadDateTime("start_time", DateTime()), first);
  // After the data is cleared the next synchronisation fixes a new first day.
  DataManager::ClearAllData();
  // Clearing deletes the file and also lifts the write-once rule, otherwise the next assignment
  // would be ignored.
  EXPECT_FALSE(fs::exists(SavePath()));
  DataManager::start_time = now;
  EXPECT_EQ(Disk().LoadDateTime("start_time", DateTime()), now);
}

TEST_F(DataManagerTest, TransferCodeAndNewsVersionAreReadFromTheFileEveryTime) {
  DataManager::transferCode = "AAAA";
  DataManager::whatsNewVersion = "1.0";
  // The cloud transfer replaces the whole file under our feet.
  SaveFile(SavePath()).SaveString("transferCode", "BBBB");
  // These writes go through separate SaveFile objects, so DataManager can learn of them only by
  // reading the file again.
  SaveFile(SavePath()).SaveString("whatsNewVersion", "2.0");
  EXPECT_EQ(DataManager::transferCode.Get(), "BBBB");
  EXPECT_EQ(DataManager::whatsNewVersion.Get(), "2.0");
  // Without the key in the file the value in memory stays.
  DataManager::ClearAllData();
  EXPECT_EQ(DataManager::transferCode.Get(), "BBBB");
  // The two values part ways after a clear: transferCode keeps its last value, whatsNewVersion
  // reads empty.
  EXPECT_EQ(DataManager::whatsNewVersion.Get(), "");
}

TEST_F(DataManagerTest, RewardCounterResetsOnANewDayOnlyWithASynchronisedClock) {
  SaveFile(SavePath()).SaveInt("reward_watch_count", 3);
  // The stored watch is at 22:00 yesterday, only 14 hours before the fixture's noon. The reset
  // therefore goes by calendar day and not by 24 hours elapsed.
  SaveFile(SavePath()).SaveDateTime("reward_watch_date", now.AddDays(-1).Date().AddHours(22));
  EXPECT_EQ(int(DataManager::reward_watch_count), 3);  // device clock only: no reset
  Synchronise();
  EXPECT_EQ(int(DataManager::reward_watch_count), 0);
  EXPECT_EQ(Disk().LoadInt("reward_watch_count", 9), 3);  // the read stores nothing; the next watch does
  DataManager::reward_watch_count += 1;
  // The increment starts from the reset 0 and not from the 3 still in the file, and it stores
  // today's date along with the count.
  EXPECT_EQ(Disk().LoadInt("reward_watch_count", 9), 1);
  EXPECT_EQ(Disk().LoadDateTime("reward_watch_date", DateTime()), now);
  SetNow(now.AddHours(11));  // 23:00 the same day
  EXPECT_EQ(int(DataManager::reward_watch_count), 1);
}

TEST_F(DataManagerTest, RewardCounterResetHoldsInMemoryWhenTheDiskFails) {
  SaveFile(SavePath()).SaveInt("reward_watch_count", 3);
  SaveFile(SavePath()).SaveDateTime("reward_watch_date", now.AddDays(-1));
  Synchronise();
  // A file size limit of one byte: reads work, every store fails (EFBIG).
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tiny = saved;
  // Only the soft limit is lowered, because a process may raise it again up to the hard limit
  // without privileges. With SIGXFSZ ignored, an oversized write returns an error instead of
  // ending the process.
  tiny.rlim_cur = 1;
  setrlimit(RLIMIT_FSIZE, &tiny);
  EXPECT_EQ(int(DataManager::reward_watch_count), 0);
  EXPECT_THROW(DataManager::reward_watch_count += 1, SaveFileError);  // the failing write itself is reported
  // The limit applies to the whole process, so it is lifted as soon as the failing write has been
  // seen.
  setrlimit(RLIMIT_FSIZE, &saved);
  // The failed store does not undo the change in memory: count and date both moved, so the next
  // read finds today's date and keeps the 1.
  EXPECT_EQ(int(DataManager::reward_watch_count), 1);                 // and the new day is not reset again
  EXPECT_EQ(DataManager::reward_watch_date.Get(), now);
}

TEST_F(DataManagerTest, RewardCountWithoutADateReadsZeroAndTheFirstWatchStoresToday) {
  SaveFile(SavePath()).SaveInt("reward_watch_count", 4);
  EXPECT_EQ(DataManager::reward_watch_date.Get(), now);
  // There is no Synchronise in this test: a count without a stored date reads 0 even on the device
  // clock alone.
  EXPECT_EQ(int(DataManager::reward_watch_count), 0);
  // The date read above returned a default, which must not end up in the file.
  EXPECT_FALSE(Disk().KeyExists("reward_watch_date"));
  DataManager::reward_watch_count += 1;
  EXPECT_EQ(Disk().LoadDateTime("reward_watch_date", DateTime()), now);
  EXPECT_EQ(Disk().LoadInt("reward_watch_count", 9), 1);
}

TEST_F(DataManagerTest, FishListIsStoredOnlyOnRequest) {
  auto a = DataManager::AddPlayerFish(5, now, 1.0f);
  auto b = DataManager::AddPlayerFish(12, now.AddDays(-1), 2.5f);
  EXPECT_EQ(a->fish_type_id, 5);
  EXPECT_EQ(b->target_body_scale, 0.0f);
  EXPECT_TRUE(LoadFishRecords(Disk(), "player_fish_list").empty());  // a restart now would lose them
  DataManager::SavePlayerFishList();
  EXPECT_TRUE(app.Logged("SavePlayerFishList scale=1"));
  // With two fish the valid indices are 0 and 1.
  DataManager::RemovePlayerFish(2);  // beyond the end: nothing happens
  DataManager::RemovePlayerFish(0);
  ASSERT_EQ(DataManager::player_fish_list.size(), 1u);
  // Removing the first fish moves the second down to index 0, so indices held across a removal no
  // longer fit.
  EXPECT_EQ(DataManager::player_fish_list[0], b);
  const auto stored = LoadFishRecords(Disk(), "player_fish_list");
  // The removal came after the save and was not saved itself, so the file still holds both fish.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].fish_type_id, 12);
  EXPECT_EQ(stored[1].born_date, now.AddDays(-1));
  EXPECT_EQ(stored[1].body_scale, 2.5f);
}

TEST_F(DataManagerTest, UnreadableFileRaisesAnErrorAndIsNotOverwritten) {
  // The first entry is complete and the text breaks off inside the second, so one damaged entry
  // makes the whole file unreadable.
  const std::string garbage = R"({"UserGold": {"__type": "int", "value": 5000}, "BGM": {"__type":)";
  WriteFile(SavePath(), garbage);
  try {
    (void)int(DataManager::BGM);
    FAIL() << "no error";
  } catch (const SaveFileError& e) {
    // The engine reports an escaping exception as "<TypeName>: <message>"; the scene controller looks for this.
    Debug::LogException(e);
  }
  // The message starts with the name of the save file, after the type name that LogException puts
  // in front.
  EXPECT_TRUE(app.Logged("SaveFileError: PondrelData.svk"));
  // Later writes in the same run start a new file; the player's file is kept as it was.
  DataManager::UserGold = 10;
  std::vector<std::string> kept;
  // The kept copy has a suffix after this prefix that the test does not know, so the directory is
  // searched for it.
  for (const auto& e : fs::directory_iterator(app.dataDir()))
    if (e.path().filename().string().starts_with("PondrelData.svk.corrupt-")) kept.push_back(e.path().string());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadFile(kept[0]), garbage);
  // The new file starts from the written 10. The 5000 in the damaged file is not carried over.
  EXPECT_EQ(Disk().LoadInt("UserGold", 0), 10);
}

TEST_F(DataManagerTest, Prices) {
  // What the shop asks and pays for the first and last kind of each price band, with no fish, then with two
  // (every owned fish adds 500 to a purchase, never to a sale).
  struct FishCase {
    int id, buy, sell;
  };
  // Each pair of entries holds the two ends of a band: 0-5, 6-11, 12-14, 15-20, 21-26 and 27-30.
  // In each band the sale pays 500 less than the purchase costs with no fish owned.
  const FishCase bands[] = {{0, 2000, 1500},  {5, 2000, 1500},  {6, 2500, 2000},  {11, 2500, 2000},
                            {12, 3000, 2500}, {14, 3000, 2500}, {15, 1500, 1000}, {20, 1500, 1000},
                            {21, 2500, 2000}, {26, 2500, 2000}, {27, 1500, 1000}, {30, 1500, 1000}};
  for (const FishCase& c : bands) {
    EXPECT_EQ(DataManager::GetFishPrice(c.id), c.buy) << c.id;
    EXPECT_EQ(DataManager::GetSellPrice(c.id), c.sell) << c.id;
  }
  DataManager::AddPlayerFish(0, now, 1);
  DataManager::AddPlayerFish(20, now, 1);
  for (const FishCase& c : bands) {
    // Two fish add 2 x 500, so kind 0 now costs 3000 and still sells for 1500.
    EXPECT_EQ(DataManager::GetFishPrice(c.id), c.buy + 1000) << c.id;
    EXPECT_EQ(DataManager::GetSellPrice(c.id), c.sell) << c.id;
  }

  struct Case {
    StoredValue<int32_t>* counter;
    // The price functions take no argument and go by the stored counter, so the counter is set
    // before the call.
    int32_t (*price)();
    int bought, expected;
  };
  // Substrate and decoration fit (bought + 1) x 500: 500 at 0, 1000 at 1, 2000 at 3. A plant costs
  // 1500 at 1. All counts lie within the counters' limits, so they are held as written.
  for (const Case& c : {Case{&DataManager::SubstrateMax, DataManager::GetSubstratePrice, 0, 500},
                        Case{&DataManager::SubstrateMax, DataManager::GetSubstratePrice, 3, 2000},
                        Case{&DataManager::DecoMax, DataManager::GetDecoPrice, 1, 1000},
                        Case{&DataManager::PlantMax, DataManager::GetPlantPrice, 1, 1500}}) {
    *c.counter = c.bought;
    EXPECT_EQ(c.price(), c.expected) << c.counter->key() << " " << c.bought;
  }
}

// What one run stores, the next run reads: a child process plays the first run.
TEST_F(DataManagerTest, ValuesStoredByOneRunAreReadByTheNext) {
  // The fork comes before this test touches DataManager, so the parent has loaded none of these
  // values and its first reads come from the file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DataManager::UserGold = 4321;
    DataManager::waterSound = false;
    DataManager::language = "en";
    DataManager::tutorial_status = P3_END;
    DataManager::AutoFeed = 2;
    DataManager::feed_date = DateTime(2026, 6, 9, 8, 30);
    DataManager::start_time = DateTime(2026, 5, 1, 7, 0);
    // The target scale is set on the record in the list, which works because the list is stored
    // only by the save below.
    DataManager::AddPlayerFish(30, DateTime(2026, 5, 1), 1.75f)->target_body_scale = 1.8f;
    DataManager::AddPlayerFish(0, DateTime(2026, 6, 1), 1);
    DataManager::SavePlayerFishList();
    // Leaves without running destructors or exit handlers, so the child does not tear down the
    // fixture it shares with the parent, and what the parent finds was stored by the calls above.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(int(DataManager::UserGold), 4321);
  EXPECT_FALSE(DataManager::waterSound);
  EXPECT_TRUE(DataManager::language == "en");
  EXPECT_EQ(DataManager::tutorial_status, P3_END);
  EXPECT_EQ(DataManager::feed_date.Get(), DateTime(2026, 6, 9, 8, 30));
  EXPECT_EQ(DataManager::start_time.Get(), DateTime(2026, 5, 1, 7, 0));
  // The first day counts as 1: 31 days in May plus 10 in June make 41.
  EXPECT_EQ(int(DataManager::day_count), 41);
  ASSERT_EQ(DataManager::player_fish_list.size(), 2u);
  EXPECT_EQ(DataManager::player_fish_list[0]->fish_type_id, 30);
  EXPECT_EQ(DataManager::player_fish_list[0]->born_date, DateTime(2026, 5, 1));
  EXPECT_EQ(DataManager::player_fish_list[0]->body_scale, 1.75f);
  EXPECT_EQ(DataManager::player_fish_list[0]->target_body_scale, 1.8f);
  EXPECT_EQ(DataManager::player_fish_list[1]->fish_type_id, 0);
}

// The daily reset never throws; a file that turned unreadable is reported by the next watch's write.
TEST_F(DataManagerTest, RewardResetSurvivesAnUnreadableFile) {
  DataManager::reward_watch_count = 5;
  // Count and date are now in memory, so damaging the file next does not take them away from the
  // reset.
  DataManager::reward_watch_date = now.AddDays(-1);
  WriteFile(SavePath(), "{broken");
  Synchronise();
  // Starts at a value the counter would not return, so the 0 below must come from the read.
  int count = -1;
  EXPECT_NO_THROW(count = DataManager::reward_watch_count);
  EXPECT_EQ(count, 0);
  try {
    DataManager::reward_watch_count += 1;
    ADD_FAILURE() << "the write over an unreadable file went through";
  } catch (const SaveFileError& e) {
    // Tells a file that cannot be parsed from a store that failed for another reason.
    EXPECT_TRUE(e.unreadable());
  }
  // Kept aside as it was, not written over.
  int kept = 0;
  // Counts the files that have both the prefix and the exact damaged text, so a copy with changed
  // content does not count.
  for (const auto& f : fs::directory_iterator(app.dataDir()))
    kept += f.path().filename().string().rfind("PondrelData.svk.corrupt-", 0) == 0 && ReadFile(f.path()) == "{broken";
  EXPECT_EQ(kept, 1);
}

// Reading what the status panel, the shop and the reminders read leaves the file as it was: the same bytes, the
// same inode and modification time. Each case is a file the old reads rewrote.
TEST_F(DataManagerTest, ReadsLeaveTheSaveFileUntouched) {
  // The lambdas capture nothing and so convert to plain function pointers. Each prepare step gets
  // the clock as an argument for that reason.
  struct Case {
    const char* name;
    void (*prepare)(SaveFile&, DateTime now);
    int (*read)();
    int expected;
  };
  const Case cases[] = {
      {"satiety held at the automatic feeding floor",
       [](SaveFile& f, DateTime now) {
         // Automatic feeding is on and the last meal is 30 of 48 hours ago. Without the floor the
         // satiety would be below 40.
         f.SaveInt("AutoFeed", 2);
         f.SaveDateTime("feed_date", now.AddHours(-30));
       },
       [] { return int(DataManager::satiety_rate); }, 80},
      {"a reward count of yesterday",
       [](SaveFile& f, DateTime now) {
         f.SaveInt("reward_watch_count", 7);
         f.SaveDateTime("reward_watch_date", now.AddDays(-1));
       },
       [] { return int(DataManager::reward_watch_count); }, 0},
      {"a reward count without its date", [](SaveFile& f, DateTime) { f.SaveInt("reward_watch_count", 7); },
       [] { return int(DataManager::reward_watch_count) + int(DataManager::reward_watch_date.Get().Year() > 2000); },
       1},
      {"every other value of a one-key file", [](SaveFile& f, DateTime) { f.SaveInt("UserGold", 10); },
       [] {
         // Adds many reads into one number so that a single case covers them all. The terms of the
         // expected sum follow the same order: both bonuses are due because the default dates lie
         // at least a day back, there are no fish, the language code has two letters and the
         // transfer code is empty.
         return DataManager::cleanliness + DataManager::day_count + DataManager::satiety_rate +
                int(DataManager::start_time.Get().Year() > 2000) + int(DataManager::CanGetFeedBonus()) +
                int(DataManager::CanGetCleanUpBonus()) + int(DataManager::player_fish_list.size()) +
                int(DataManager::language.Get().size()) + int(DataManager::transferCode.Get().size());
       },
       50 + 1 + 50 + 1 + 1 + 1 + 0 + 2 + 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(SavePath());
    {
      SaveFile file(SavePath());
      c.prepare(file, now);
    }
    // Opens DataManager again on the prepared file, so that values held from the previous case are
    // not read in its place.
    DataManager::Open(app.dataDir());
    Synchronise();
    struct stat before{};
    ASSERT_EQ(stat(SavePath().c_str(), &before), 0);
    const std::string bytes = ReadFile(SavePath());
    // File times advance in steps of some milliseconds, so without the pause a quick rewrite could
    // carry the same time.
    usleep(20000);  // a rewrite now would show in the modification time
    EXPECT_EQ(c.read(), c.expected);
    // The second read shows that the first one did not change the result either.
    EXPECT_EQ(c.read(), c.expected);
    struct stat after{};
    ASSERT_EQ(stat(SavePath().c_str(), &after), 0);
    EXPECT_EQ(ReadFile(SavePath()), bytes);
    // Replacing the file by a rename would give a new inode even with equal bytes, and a rewrite
    // in place would move the modification time. Together the checks catch both.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }
}
