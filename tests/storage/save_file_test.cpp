#include "platform/storage/save_file.h"
#include "state/fish_record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

TEST(SaveFile, ValuesWrittenByTheStoreReadBackInAFreshReader) {
  TempDir dir;
  const std::string path = dir.File("PondrelData.svk");
  const std::vector<FishRecord> fish = {{3, DateTime(2026, 5, 1, 12, 30), 1.25f, 1.3f},
                                        {30, DateTime(2026, 5, 2), 4.999f, 0},
                                        {99, DateTime(1), std::numeric_limits<float>::infinity(), NAN}};
  {
    SaveFile s(path);
    EXPECT_FALSE(s.FileExists());
    s.SaveInt("UserGold", -2147483647 - 1);
    s.SaveBool("waterSound", false);
    s.SaveString("language", "ja「日本」\"\\\n");
    s.SaveDateTime("feed_date", DateTime::MaxValue());
    SaveFishRecords(s, "player_fish_list", fish);
    s.SaveInt("UserGold", 1234);  // replaces the member, keeps the others
  }
  SaveFile r(path);
  EXPECT_EQ(r.LoadInt("UserGold", 0), 1234);
  EXPECT_FALSE(r.LoadBool("waterSound", true));
  EXPECT_EQ(r.LoadString("language", ""), "ja「日本」\"\\\n");
  EXPECT_EQ(r.LoadDateTime("feed_date", DateTime()), DateTime::MaxValue());
  const auto back = LoadFishRecords(r, "player_fish_list");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].fish_type_id, 3);
  EXPECT_EQ(back[0].born_date, DateTime(2026, 5, 1, 12, 30));
  EXPECT_EQ(back[0].body_scale, 1.25f);
  EXPECT_EQ(back[0].target_body_scale, 1.3f);
  EXPECT_EQ(back[1].body_scale, 4.999f);
  // An out-of-range kind and non-finite scales survive as records (JSON has no infinity: it reads as NaN).
  EXPECT_EQ(back[2].fish_type_id, 99);
  EXPECT_FALSE(std::isfinite(back[2].body_scale));
  EXPECT_TRUE(std::isnan(back[2].target_body_scale));

  EXPECT_TRUE(r.KeyExists("waterSound"));
  EXPECT_FALSE(r.KeyExists("BGM"));
  EXPECT_EQ(r.LoadInt("BGM", 1), 1);
  EXPECT_EQ(r.LoadString("transferCode", "none"), "none");

  // The container: one object, each member {"__type", "value"} in this order.
  const Json doc = Json::parse(ReadFile(path));
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc.size(), 5u);
  for (const auto& [key, member] : doc.items()) {
    ASSERT_EQ(member.size(), 2u) << key;
    EXPECT_EQ(member.begin().key(), "__type") << key;
    EXPECT_EQ(std::next(member.begin()).key(), "value") << key;
  }
  EXPECT_EQ(doc["feed_date"]["value"]["ticks"].get<int64_t>(), DateTime::MaxTicks);
  EXPECT_EQ(doc["player_fish_list"]["value"][0]["born_date"]["ticks"].get<int64_t>(),
            DateTime(2026, 5, 1, 12, 30).Ticks());
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"PondrelData.svk"});  // no temporary left over
}

TEST(SaveFile, ReadsAHandWrittenFile) {
  TempDir dir;
  const std::string path = dir.File("PondrelData.svk");
  WriteFile(path, R"({
    "UserGold": {"__type": "System.Int32", "value": 5300},
    "isClockMode": {"__type": "bool", "value": true},
    "language": {"__type": "string", "value": "fr"},
    "start_time": {"__type": "System.DateTime", "value": {"ticks": 639000000000000000}},
    "AutoFeed": {"__type": "int", "value": 2.0},
    "player_fish_list": {"__type": "List", "value": [
      {"fish_type_id": 12, "born_date": {"ticks": 638000000000000000}, "body_scale": 2.5, "target_body_scale": 2.5},
      {"fish_type_id": 4}
    ]}
  })");
  SaveFile s(path);
  EXPECT_EQ(s.LoadInt("UserGold", 0), 5300);
  EXPECT_TRUE(s.LoadBool("isClockMode", false));
  EXPECT_EQ(s.LoadString("language", ""), "fr");
  EXPECT_EQ(s.LoadDateTime("start_time", DateTime()).Ticks(), 639000000000000000);
  EXPECT_EQ(s.LoadInt("AutoFeed", 1), 2);
  const DateTime before = DateTime::Now();
  const auto fish = LoadFishRecords(s, "player_fish_list");
  ASSERT_EQ(fish.size(), 2u);
  EXPECT_EQ(fish[0].fish_type_id, 12);
  EXPECT_EQ(fish[0].born_date.Ticks(), 638000000000000000);
  EXPECT_EQ(fish[0].body_scale, 2.5f);
  // Fields a record lacks keep the defaults of an empty record.
  EXPECT_EQ(fish[1].fish_type_id, 4);
  EXPECT_EQ(fish[1].body_scale, 1.0f);
  EXPECT_EQ(fish[1].target_body_scale, 0.0f);
  EXPECT_GE(fish[1].born_date, before);
}

// Every way a file can be unreadable: the error names the file, the bytes are kept under a new name, and the
// next store starts a new file instead of overwriting them.
TEST(SaveFile, UnreadableFileIsKeptAsideAndReported) {
  struct Case {
    const char* name;
    std::string content;
    std::function<void(SaveFile&)> read;
  };
  auto intRead = [](SaveFile& s) { s.LoadInt("UserGold", 0); };
  const std::vector<Case> cases = {
      {"not JSON", "hello", intRead},
      {"empty", "", intRead},
      {"truncated", R"({"UserGold": {"__type": "int", "value": 12)", intRead},
      {"not an object", R"([1, 2, 3])", intRead},
      {"text for an int", R"({"UserGold": {"__type": "int", "value": "12"}})", intRead},
      {"int out of range", R"({"UserGold": {"__type": "int", "value": 4294967296}})", intRead},
      {"bare value", R"({"UserGold": 12})", intRead},
      {"no value member", R"({"UserGold": {"__type": "int"}})", intRead},
      {"int for a bool", R"({"waterSound": {"__type": "bool", "value": 1}})",
       [](SaveFile& s) { s.LoadBool("waterSound", true); }},
      {"negative ticks", R"({"feed_date": {"__type": "DateTime", "value": {"ticks": -1}}})",
       [](SaveFile& s) { s.LoadDateTime("feed_date", DateTime()); }},
      {"date without ticks", R"({"feed_date": {"__type": "DateTime", "value": 5}})",
       [](SaveFile& s) { s.LoadDateTime("feed_date", DateTime()); }},
      {"fish list not a list", R"({"player_fish_list": {"__type": "List", "value": {}}})",
       [](SaveFile& s) { LoadFishRecords(s, "player_fish_list"); }},
      {"fish with a text scale", R"({"player_fish_list": {"__type": "L", "value": [{"body_scale": "big"}]}})",
       [](SaveFile& s) { LoadFishRecords(s, "player_fish_list"); }},
      {"unreadable at a store", "{\"UserGold\": {", [](SaveFile& s) { s.SaveInt("BGM", 2); }},
      {"nested too deeply", "{\"x\":" + std::string(20000, '[') + std::string(20000, ']') + "}", intRead},
      {"a float's type name on an int", R"({"UserGold": {"__type": "float", "value": 300}})", intRead},
      {"no type name", R"({"UserGold": {"value": 300}})", intRead},
      {"a bool's type name on a date", R"({"feed_date": {"__type": "bool", "value": {"ticks": 5}}})",
       [](SaveFile& s) { s.LoadDateTime("feed_date", DateTime()); }},
      {"a scale beyond a float", R"({"player_fish_list": {"__type": "List", "value": [{"body_scale": 1e300}]}})",
       [](SaveFile& s) { LoadFishRecords(s, "player_fish_list"); }},
      {"text after a NUL byte", std::string("{}\0{\"UserGold\": 1}", 18), intRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("PondrelData.svk");
    WriteFile(path, c.content);
    SaveFile s(path);
    try {
      c.read(s);
      ADD_FAILURE() << "no error";
    } catch (const SaveFileError& e) {
      EXPECT_NE(std::string(e.what()).find("PondrelData.svk"), std::string::npos) << e.what();
      EXPECT_TRUE(e.unreadable());
    }
    ASSERT_TRUE(s.quarantinedPath().has_value());
    EXPECT_EQ(ReadFile(*s.quarantinedPath()), c.content);
    EXPECT_NE(fs::path(*s.quarantinedPath()).filename().string().find("PondrelData.svk.corrupt-"), std::string::npos);

    s.SaveInt("UserGold", 7);
    EXPECT_EQ(ReadFile(*s.quarantinedPath()), c.content);
    EXPECT_EQ(SaveFile(path).LoadInt("UserGold", 0), 7);
  }
}

// A file this run has already stored into is kept aside as it was first read, not with the additions.
TEST(SaveFile, KeptCopyIsTheFileAsReadEvenAfterAStore) {
  TempDir dir;
  const std::string path = dir.File("PondrelData.svk");
  const std::string original =
      R"({"UserGold": {"__type": "int", "value": "lots"}, "BGM": {"__type": "int", "value": 2}})";
  WriteFile(path, original);
  SaveFile s(path);
  EXPECT_EQ(s.LoadInt("BGM", 1), 2);
  s.SaveDateTime("start_time", DateTime(2027, 1, 1));  // the first day, offered before the bad member is met
  EXPECT_THROW(s.LoadInt("UserGold", 0), SaveFileError);
  ASSERT_TRUE(s.quarantinedPath().has_value());
  EXPECT_EQ(ReadFile(*s.quarantinedPath()), original);
  EXPECT_FALSE(fs::exists(path));  // the next store starts a new file
  s.SaveInt("UserGold", 7);
  EXPECT_EQ(SaveFile(path).LoadInt("UserGold", 0), 7);
  EXPECT_FALSE(SaveFile(path).KeyExists("start_time"));
  EXPECT_EQ(ReadFile(*s.quarantinedPath()), original);
}

// What is not a regular file is refused by its type before it is opened for reading (a FIFO would hang the
// game, /dev/zero would fill the memory), reported with the file's name, left where it is, and not tried
// again while it stays the same.
TEST(SaveFile, SpecialFilesAreRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"a symlink loop", [](const std::string& p) { fs::create_symlink(p, p); }},
      {"a file we may not read",
       [](const std::string& p) {
         WriteFile(p, "{}");
         fs::permissions(p, fs::perms::none);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "a file we may not read" && geteuid() == 0) continue;  // root reads anyway
    TempDir dir;
    const std::string path = dir.File("PondrelData.svk");
    c.make(path);
    SaveFile s(path);
    std::string first;
    try {
      s.LoadInt("UserGold", 0);
      ADD_FAILURE() << "no error";
    } catch (const SaveFileError& e) {
      first = e.what();
      EXPECT_EQ(first.rfind("PondrelData.svk: cannot read the save file (", 0), 0u) << first;
      EXPECT_FALSE(e.unreadable());
    }
    EXPECT_THROW(s.SaveInt("UserGold", 1), SaveFileError);
    try {
      s.LoadBool("waterSound", true);
    } catch (const SaveFileError& e) {
      EXPECT_EQ(first, e.what());
    }
    EXPECT_FALSE(s.quarantinedPath().has_value());
    EXPECT_TRUE(fs::is_symlink(path) || fs::exists(path));
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"PondrelData.svk"});
  }
}

// A file larger than the game could have written is kept aside whole without being read into memory.
TEST(SaveFile, OversizedFileIsKeptAsideUnread) {
  TempDir dir;
  const std::string path = dir.File("PondrelData.svk");
  WriteFile(path, "{\"x\": \"" + std::string(SaveFile::SAVE_MAX_BYTES, 'a') + "\"}");
  SaveFile s(path);
  try {
    s.LoadInt("UserGold", 0);
    ADD_FAILURE() << "no error";
  } catch (const SaveFileError& e) {
    EXPECT_NE(std::string(e.what()).find("PondrelData.svk: the save file is unreadable: it is larger than"),
              std::string::npos)
        << e.what();
    EXPECT_TRUE(e.unreadable());
  }
  ASSERT_TRUE(s.quarantinedPath().has_value());
  EXPECT_EQ(fs::file_size(*s.quarantinedPath()), SaveFile::SAVE_MAX_BYTES + 9);
  EXPECT_FALSE(s.ReadRaw().has_value());  // the way is clear for a new file
}

// A file of very many members (another program's, or a mutated one) loads in time proportional to its size
// and survives a store and a reload unchanged.
TEST(SaveFile, WideFilesLoadAndRoundTrip) {
  TempDir dir;
  const std::string path = dir.File("PondrelData.svk");
  std::string text = "{";
  const int n = 100000;
  for (int i = 0; i < n; ++i)
    text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":{\"__type\":\"int\",\"value\":" + std::to_string(i) + "}";
  WriteFile(path, text + "}");
  SaveFile s(path);
  EXPECT_EQ(s.LoadInt("k99999", 0), 99999);
  s.SaveInt("UserGold", 5);
  SaveFile fresh(path);
  for (int i : {0, 1, 50000, n - 1}) EXPECT_EQ(fresh.LoadInt("k" + std::to_string(i), -1), i);
  EXPECT_EQ(fresh.LoadInt("UserGold", 0), 5);
}

TEST(SaveFile, TextThatIsNotUtf8IsStoredWithReplacementCharacters) {
  TempDir dir;
  const std::string path = dir.File("PondrelData.svk");
  SaveFile s(path);
  s.SaveString("transferCode", std::string("AB\xff\xfe") + "12");
  s.SaveInt("UserGold", 3);  // the file stays writable
  SaveFile fresh(path);
  EXPECT_EQ(fresh.LoadString("transferCode", ""),
            "AB\xef\xbf\xbd\xef\xbf\xbd"
            "12");
  EXPECT_EQ(fresh.LoadInt("UserGold", 0), 3);
}

TEST(SaveFile, RawReplaceDeleteAndModificationTime) {
  TempDir dir;
  const std::string path = dir.File("PondrelData.svk");
  SaveFile s(path);
  EXPECT_FALSE(s.ReadRaw().has_value());
  EXPECT_FALSE(s.LastModifiedUnixSeconds().has_value());

  s.SaveString("transferCode", "AAAA");
  const auto raw = s.ReadRaw();
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(*raw, ReadFile(path));
  const double now = double(std::time(nullptr));
  ASSERT_TRUE(s.LastModifiedUnixSeconds().has_value());
  EXPECT_NEAR(*s.LastModifiedUnixSeconds(), now, 5.0);

  // A replacement of the same length is seen by the next read (the cached document must not hide it).
  std::string other = *raw;
  other.replace(other.find("AAAA"), 4, "BBBB");
  s.ReplaceRaw(other);
  EXPECT_EQ(s.LoadString("transferCode", ""), "BBBB");
  EXPECT_EQ(*s.ReadRaw(), other);

  s.DeleteFile();
  EXPECT_FALSE(s.FileExists());
  EXPECT_EQ(s.LoadString("transferCode", "gone"), "gone");
  s.DeleteFile();  // nothing to delete is fine
}

TEST(SaveFile, StoreCreatesTheFolderAndReportsAFolderItCannotWrite) {
  TempDir dir;
  SaveFile nested(dir.File("a/b/PondrelData.svk"));
  nested.SaveInt("BGM", 3);
  EXPECT_EQ(SaveFile(dir.File("a/b/PondrelData.svk")).LoadInt("BGM", 0), 3);

  WriteFile(dir.File("plainfile"), "x");
  SaveFile blocked(dir.File("plainfile/PondrelData.svk"));
  try {
    blocked.SaveInt("BGM", 3);
    ADD_FAILURE() << "no error";
  } catch (const SaveFileError& e) {
    EXPECT_NE(std::string(e.what()).find("PondrelData.svk"), std::string::npos);
    EXPECT_FALSE(e.unreadable());
  }
}

// A child stores in a loop and is killed at random moments. Store number i writes key "k<i%3>" with a text
// made from i, so a complete state after store m holds exactly stores m, m-1 and m-2. The file must always
// parse, hold such a state, and never go back to an older one.
namespace {
std::string Payload(int64_t i) {
  return std::to_string(i) + ":" + std::string(size_t(1500 + i % 700), char('a' + i % 26));
}
}  // namespace

TEST(SaveFile, SurvivesKillsAtAnyMoment) {
  TempDir dir;
  const std::string path = dir.File("PondrelData.svk");
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> delayUs(0, 2500);
  int64_t lastSeen = 0;
  // scripts/soak raises the count; the default keeps the test quick.
  const char* soak = std::getenv("PONDREL_SOAK_KILLS");
  const int KILLS = soak ? std::max(1, std::atoi(soak)) : 220;
  for (int round = 0; round < KILLS; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      SaveFile s(path);
      int64_t i = 0;
      for (int k = 0; k < 3; ++k)
        i = std::max<int64_t>(i, std::atoll(s.LoadString("k" + std::to_string(k), "0").c_str()));
      for (bool first = true;; first = false) {
        ++i;
        s.SaveString("k" + std::to_string(i % 3), Payload(i));
        if (first) (void)!write(ready[1], "r", 1);
      }
    }
    close(ready[1]);
    // Kill only once the child is in its loop, somewhere within its next few stores.
    char r;
    ASSERT_EQ(read(ready[0], &r, 1), 1);
    close(ready[0]);
    usleep(useconds_t(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own";

    const Json doc = Json::parse(ReadFile(path), nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << "torn file after kill " << round;
    SaveFile s(path);
    std::vector<int64_t> stores;
    for (int k = 0; k < 3; ++k) {
      const std::string v = s.LoadString("k" + std::to_string(k), "");
      if (v.empty()) continue;
      const int64_t i = std::atoll(v.c_str());
      ASSERT_EQ(i % 3, k);
      ASSERT_EQ(v, Payload(i)) << "incomplete value after kill " << round;
      stores.push_back(i);
    }
    std::sort(stores.rbegin(), stores.rend());
    ASSERT_FALSE(stores.empty());
    const int64_t m = stores[0];
    for (size_t j = 0; j < stores.size(); ++j) ASSERT_EQ(stores[j], m - int64_t(j)) << "mixed states";
    ASSERT_EQ(stores.size(), size_t(std::min<int64_t>(m, 3)));
    ASSERT_GE(m, lastSeen) << "the file went back to an older state";
    lastSeen = m;
  }
  EXPECT_GT(lastSeen, KILLS);  // every child stored at least once
  for (const auto& name : FilesIn(dir.path()))
    EXPECT_TRUE(name == "PondrelData.svk" || name == "PondrelData.svk.tmp") << name;
}
