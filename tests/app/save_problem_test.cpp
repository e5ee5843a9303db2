// The pondrel binary against a save file it cannot read at start: the message, the player's answer, the exit
// code, and a data folder left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {
constexpr int kSaveProblemExit = 3;  // README: the save file could not be read and the player quit

std::string Pondrel() {
  return std::string(PONDREL_BINARY_DIR) + "/pondrel";
}

// No time server answers (only loopback is ever asked from a test); every run ends by itself.
std::string Args(const TempDir& dir, const std::string& data, const std::string& input) {
  WriteFile(dir.File("config.json"), R"({"time": {"ntp_servers": ["127.0.0.1:9"], "daytime_server": "127.0.0.1:9"}})");
  return " --headless --fast --run-seconds 8 --config " + dir.File("config.json") + " --data-dir " + data + " --log " +
         dir.File("log.txt") + " --input " + input;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const char* kQuitBy[] = {"click PopupWindow/window/btnOK", "back"};
}  // namespace

// A folder or a FIFO at the save's path: the save-error message over the whole scene, Quit by the button or the
// back key, the cause logged once, nothing written, and the documented exit code instead of an abort.
TEST(SaveProblem, ASaveThatCannotBeReadIsReportedAndQuitCleanly) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"folder", [](const std::string& p) { fs::create_directory(p); }},
      {"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
  };
  for (const auto& c : cases) {
    for (const char* quit : kQuitBy) {
      SCOPED_TRACE(std::string(c.name) + ", " + quit);
      TempDir dir;
      const std::string data = dir.File("data");
      fs::create_directory(data);
      c.make(data + "/PondrelData.svk");
      WriteFile(dir.File("in.txt"), std::string("at 2 ") + quit + "\n");
      std::string out;
      EXPECT_EQ(RunCommand("timeout -k 5 60 " + Pondrel() + Args(dir, data, dir.File("in.txt")), out), kSaveProblemExit)
          << out;
      const std::string log = ReadFile(dir.File("log.txt"));
      EXPECT_EQ(Count(log, "cannot read the save file"), 1u) << log;
      EXPECT_NE(log.find("PopupWindow: Fatal Error."), std::string::npos) << log;
      EXPECT_EQ(out.find("terminate called"), std::string::npos) << out;
      EXPECT_EQ(log.find("resolutionChanged: start-up"), std::string::npos) << "the start-up waits for the answer";
      EXPECT_EQ(Names(data), std::vector<std::string>{"PondrelData.svk"});
    }
  }
}

// A save left unreadable to the player (owned by root after a sudo run), from a run as another user.
TEST(SaveProblem, ASaveThePlayerMayNotReadIsReportedAndQuitCleanly) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run as nobody";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  const std::string data = dir.File("data");
  fs::create_directory(data);
  fs::permissions(data, fs::perms::all);
  WriteFile(data + "/PondrelData.svk", R"({"UserGold":{"__type":"int","value":900}})");
  chmod((data + "/PondrelData.svk").c_str(), 0600);
  WriteFile(dir.File("in.txt"), "at 2 click PopupWindow/window/btnOK\n");
  WriteFile(dir.File("log.txt"), "");
  chmod(dir.File("log.txt").c_str(), 0666);
  std::string out;
  const int code =
      RunCommand("HOME=" + dir.path() + " timeout -k 5 60 setpriv --reuid=nobody --regid=nogroup --clear-groups " +
                     Pondrel() + Args(dir, data, dir.File("in.txt")),
                 out);
  EXPECT_EQ(code, kSaveProblemExit) << out;
  const std::string log = ReadFile(dir.File("log.txt"));
  EXPECT_EQ(Count(log, "cannot read the save file (Permission denied)"), 1u) << log << out;
  EXPECT_NE(log.find("PopupWindow: Fatal Error."), std::string::npos) << log;
  EXPECT_EQ(Names(data), std::vector<std::string>{"PondrelData.svk"});
  EXPECT_EQ(ReadFile(data + "/PondrelData.svk"), R"({"UserGold":{"__type":"int","value":900}})");
}

// A damaged save (not JSON, a value of the wrong type, too large): the dialog names the file; Quit keeps it as
// it is, a new tank keeps it under a new name and starts the tutorial.
TEST(SaveProblem, ADamagedSaveOffersQuitOrANewTankAndOnlyTheChoiceWrites) {
  const std::string large =
      "{\"whatsNewVersion\":{\"__type\":\"string\",\"value\":\"" + std::string(9 << 20, 'x') + "\"}}";
  const struct {
    const char* name;
    std::string bytes;
  } saves[] = {
      {"not JSON", "{\"UserGold\": {"},
      {"wrong type", R"({"UserGold":{"__type":"string","value":"lots"},"BGM":{"__type":"int","value":2}})"},
      {"too large", large},
  };
  const struct {
    const char* name;
    const char* script;
    int code;
  } answers[] = {
      {"quit", "at 2 click SaveRecovery/window/quit\n", kSaveProblemExit},
      {"back key", "at 2 back\n", kSaveProblemExit},
      {"new tank", "at 2 click SaveRecovery/window/newTank\nat 3 click PopupWindow/window/btnOK\n", 0},
  };
  for (const auto& save : saves) {
    for (const auto& answer : answers) {
      SCOPED_TRACE(std::string(save.name) + ", " + answer.name);
      TempDir dir;
      const std::string data = dir.File("data");
      fs::create_directory(data);
      WriteFile(data + "/PondrelData.svk", save.bytes);
      WriteFile(dir.File("in.txt"), answer.script);
      std::string out;
      EXPECT_EQ(RunCommand("timeout -k 5 60 " + Pondrel() + Args(dir, data, dir.File("in.txt")), out), answer.code)
          << out.substr(0, 4000);
      const std::string log = ReadFile(dir.File("log.txt"));
      EXPECT_EQ(Count(log, "the save file is unreadable"), 1u) << log.substr(0, 4000);
      EXPECT_EQ(out.find("terminate called"), std::string::npos);
      const auto names = Names(data);
      if (answer.code == kSaveProblemExit) {
        EXPECT_EQ(names, std::vector<std::string>{"PondrelData.svk"});
        EXPECT_TRUE(ReadFile(data + "/PondrelData.svk") == save.bytes) << "kept as it is";
        continue;
      }
      // A new tank: the damaged bytes kept under the name the message gave, and the tutorial begun.
      const auto kept = std::find_if(names.begin(), names.end(),
                                     [](const std::string& n) { return n.rfind("PondrelData.svk.corrupt-", 0) == 0; });
      ASSERT_NE(kept, names.end());
      EXPECT_TRUE(ReadFile(data + "/" + *kept) == save.bytes);
      EXPECT_NE(log.find("PopupWindow: The damaged file is kept as"), std::string::npos) << log.substr(0, 4000);
      EXPECT_NE(log.find("resolutionChanged: start-up"), std::string::npos);
      EXPECT_NE(log.find("PopupWindow: In this app,"), std::string::npos) << "the new player's instruction";
    }
  }
}
