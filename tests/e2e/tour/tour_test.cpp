// A tour of every screen in the real window under Xvfb, in both languages and both orientations: the game
// plays an input script (a new player's first minutes; a returning player's shop, settings, dialogs, clock
// mode, video, review prompt and quit confirmation), takes a screenshot of each screen with the texts it
// laid out, and every text a player can see must fit its place, overlap no other, be in the game's language
// and read back through tesseract. The screenshots stay in BUILD/tour/<case>/ for the CI artifacts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/date_time.h"
#include "support/run_command.h"
#include "support/time_peers.h"
#include "tour_checks.h"

namespace {

// Known faults whose fixes are under way: reported as expected failures, not failed. Each entry is a
// screen pattern, a path pattern (regular expressions, searched) and a kind. Remove an entry with its fix;
// the tour then fails if the fault comes back.
struct Expected {
  const char* screen;
  const char* path;
  const char* kind;
};
// Findings known and accepted, by screen, element path and kind; each entry names why.
const Expected kExpectedFailures[] = {
    {"", "", ""},  // none today
};

bool IsExpected(const Finding& f) {
  for (const Expected& e : kExpectedFailures) {
    if (!*e.kind || f.kind != e.kind) continue;
    if (std::regex_search(f.screen, std::regex(e.screen)) && std::regex_search(f.path, std::regex(e.path))) return true;
  }
  return false;
}

struct Step {
  double at;
  std::string event;  // an input script event; "shot NAME" takes a screenshot
};

// A new player: the instruction, the chooser (a row below its fold), the confirmation, the first fish,
// then the cleaning and the feeding lessons.
std::vector<Step> NewPlayer() {
  return {{1.5, "shot instruction"},       {1.6, "click btnOK"},         {2.6, "shot chooser"},
          {2.7, "click content/Button25"}, {3.5, "shot confirm"},        {3.6, "click btnOK"},
          {4.7, "shot got_fish"},          {4.8, "click btnOK"},         {6.2, "shot lesson_clean"},
          {6.3, "click menu/cleanup"},     {9.6, "shot cleaning_bonus"}, {9.7, "click btnOK"},
          {11.5, "shot lesson_feed"}};
}

// A returning player with two fish and gold, on the tank's fourth day.
std::vector<Step> ReturningPlayer(int w, int h) {
  const std::string centre = std::to_string(w / 2) + " " + std::to_string(h / 2);
  return {{1.5, "shot main"},
          {1.6, "click menu/shop"},
          {2.5, "shot shop"},
          {2.6, "click Shop/container/Scroll View/Viewport/Content/Button5"},
          {3.4, "shot purchase"},
          {3.5, "click btnCancel"},
          {4.8, "click Shop/container/ButtonReward"},  // once the shop has seen the popup close
          {6.3, "shot video"},
          {6.4, "click AdVideo/btnClose"},
          {7.0, "click Shop/container/BtnBack"},
          {7.6, "click menu/options"},
          {8.5, "shot settings"},
          {8.6, "click fishRow0/Button"},
          {9.4, "shot selling"},
          {9.5, "click btnCancel"},
          {10.0, "click transfer/Button"},
          {10.8, "shot transfer"},
          {10.9, "click DataTransferPopup/window/restore"},
          {11.7, "shot code_entry"},
          {11.8, "click DataTransferPopup/inputWindow/cancel"},
          {12.3, "click Options/container/BtnBack"},
          {12.9, "click menu/clock"},
          {13.8, "shot clock"},
          {14.0, "tap " + centre},
          {14.8, "click menu/cleanup"},
          {18.2, "shot cleaning_popup"},
          {18.3, "click btnOK"},
          {19.4, "shot review"},
          {19.5, "click ReviewPrompt/window/btnLater"},
          {20.2, "back"},
          {21.1, "shot quit"},
          {21.2, "click btnCancel"}};
}

struct Case {
  const char* language;  // "ja" or "en"
  bool portrait;
  bool returning;
  std::string Name() const {
    return std::string(language) + (portrait ? "_portrait" : "_landscape") + (returning ? "_returning" : "_new");
  }
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.Name();
}

std::string Ticks(const DateTime& d) {
  return "{\"ticks\":" + std::to_string(d.Ticks()) + "}";
}

void WriteReturningSave(const std::string& dir, const std::string& language) {
  std::filesystem::create_directories(dir);
  const DateTime now = DateTime::Now();
  std::ofstream(dir + "/PondrelData.svk")
      << R"({"language":{"__type":"string","value":")" << language << R"("},)"
      << R"("UserGold":{"__type":"int","value":12345},"SubstrateMax":{"__type":"int","value":2},)"
      << R"("substrate":{"__type":"int","value":2},"DecoMax":{"__type":"int","value":1},)"
      << R"("tutorial_status":{"__type":"int","value":3},)"
      << R"("start_time":{"__type":"DateTime","value":)" << Ticks(now.AddDays(-3)) << "},"
      << R"("whatsNewVersion":{"__type":"string","value":")" << PONDREL_VERSION << R"("},)"
      << R"("player_fish_list":{"__type":"List<FishData>","value":[)"
      << R"({"fish_type_id":3,"born_date":)" << Ticks(now) << R"(,"body_scale":1.0,"target_body_scale":0},)"
      << R"({"fish_type_id":27,"born_date":)" << Ticks(now) << R"(,"body_scale":1.0,"target_body_scale":0}]}})";
}

class Tour : public ::testing::TestWithParam<Case> {};

TEST_P(Tour, EveryTextFitsOverlapsNoneIsInItsLanguageAndReads) {
  for (const char* tool : {"xvfb-run", "tesseract"})
    if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << tool << " comes with scripts/setup";
  const Case c = GetParam();
  const std::string out = std::string(PONDREL_BINARY_DIR) + "/tour/" + c.Name();
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  const int w = c.portrait ? 540 : 960, h = c.portrait ? 960 : 540;

  // A trusted clock on loopback, so bonuses are paid and the video network starts.
  ScriptedNtpPeer ntp([](const std::vector<uint8_t>&) {
    return NtpAnswer(NtpSeconds(DateTime(1970, 1, 1).AddSeconds(static_cast<double>(std::time(nullptr)))), 0);
  });
  std::ofstream(out + "/config.json") << R"({"time":{"ntp_servers":[")" << ntp.address()
                                      << R"("],"daytime_server":"127.0.0.1:9"}})";
  if (c.returning) WriteReturningSave(out + "/data", c.language);

  std::vector<std::string> shots;
  std::ofstream script(out + "/input.txt");
  double end = 0;
  for (const Step& s : c.returning ? ReturningPlayer(w, h) : NewPlayer()) {
    if (s.event.rfind("shot ", 0) == 0) {
      shots.push_back(s.event.substr(5));
      script << "at " << s.at << " screenshot " << out << "/" << shots.size() << "_" << shots.back() << ".png\n";
    } else {
      script << "at " << s.at << " " << s.event << "\n";
    }
    end = s.at;
  }
  script.close();
  const std::string locale = std::string(c.language) == "ja" ? "ja_JP.UTF-8" : "en_US.UTF-8";
  std::string log;
  const int code = RunCommand(
      "cd " + out + " && LANG=" + locale + " LC_ALL=" + locale +
          " ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null LP_NUM_THREADS=2 xvfb-run -a -s '-screen 0 1280x1024x24' " +
          PONDREL_BINARY_DIR + "/pondrel --fast --seed 1 --dump-texts --window " + std::to_string(w) + "x" +
          std::to_string(h) + " --config config.json --data-dir data --log run.log --input input.txt --run-seconds " +
          std::to_string(end + 0.5),
      log);
  ASSERT_EQ(code, 0) << log;

  std::vector<Screen> screens;
  std::vector<Finding> findings;
  for (size_t i = 0; i < shots.size(); ++i) {
    Screen s;
    std::string error;
    ASSERT_TRUE(LoadScreen(shots[i], out + "/" + std::to_string(i + 1) + "_" + shots[i] + ".png", s, error)) << error;
    EXPECT_EQ(s.language, c.language) << s.name;
    for (Finding& f : CheckLayout(s)) findings.push_back(std::move(f));
    screens.push_back(std::move(s));
  }
  for (Finding& f : CheckLegible(screens, out)) findings.push_back(std::move(f));

  std::ofstream report(out + "/findings.txt");
  int unexpected = 0;
  for (const Finding& f : findings) {
    const bool known = IsExpected(f);
    report << (known ? "expected: " : "FAILED: ") << f.Describe() << "\n";
    if (!known) {
      ++unexpected;
      ADD_FAILURE() << f.Describe();
    } else {
      std::printf("expected failure: %s\n", f.Describe().c_str());
    }
  }
  std::printf("tour %s: %zu screens, %zu findings, %d unexpected; screenshots in %s\n", c.Name().c_str(),
              screens.size(), findings.size(), unexpected, out.c_str());
}

std::vector<Case> Cases() {
  std::vector<Case> all;
  for (const char* language : {"en", "ja"})
    for (bool portrait : {true, false})
      for (bool returning : {false, true}) all.push_back({language, portrait, returning});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Screens, Tour, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.Name(); });

}  // namespace
