// The main screen in the real window under Xvfb: a new player's first frame in each language, read back by
// tesseract, and the desk clock of a returning player in landscape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {
bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs the windowed game and reads its screenshot with tesseract; returns the text read (spaces removed).
// Simulated time and a fixed seed give the same picture every run, so no fish swims over the text by chance;
// only loopback time servers are named, and none answers. `lightText` reads white text on the water as
// black on white first, which tesseract reads far more reliably.
std::string ShotText(const TempDir& dir, const std::string& lang, const std::string& args, bool lightText = false) {
  const std::string shot = dir.File("shot.png");
  WriteFile(dir.File("config.json"), R"({"time":{"ntp_servers":["127.0.0.1:9"],"daytime_server":"127.0.0.1:9"}})");
  const std::string cmd = "cd " + dir.path() + " && LANG=" + lang + " LC_ALL=" + lang +
                          " ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' " +
                          std::string(PONDREL_BINARY_DIR) + "/pondrel --fast --seed 1 --config " +
                          dir.File("config.json") + " --data-dir " + dir.File("data") + " " + args + " --screenshot " +
                          shot + " > " + dir.File("out.txt") + " 2>&1";
  if (std::system(cmd.c_str()) != 0) return "run failed: " + ReadFile(dir.File("out.txt"));
  std::string read = shot;
  if (lightText) {
    read = dir.File("read.png");
    if (std::system(("convert " + shot + " -colorspace gray -negate -threshold 30% " + read).c_str()) != 0)
      return "convert failed";
  }
  const std::string ocr = "tesseract " + read + " " + dir.File("ocr") + " -l eng+jpn >/dev/null 2>&1";
  if (std::system(ocr.c_str()) != 0) return "ocr failed";
  std::string text;
  for (char c : ReadFile(dir.File("ocr.txt")))
    if (c != ' ' && c != '\n') text += c;
  return text;
}
}  // namespace

TEST(MainScreenWindow, ANewPlayerReadsTheInstructionInTheirLanguage) {
  if (!Have("xvfb-run") || !Have("tesseract")) GTEST_SKIP() << "xvfb-run and tesseract come with scripts/setup";
  struct Case {
    const char* lang;
    const char* words[2];
  };
  for (const Case& c : {Case{"en_US.UTF-8", {"goldfish", "OK"}}, Case{"ja_JP.UTF-8", {"金魚", "成長"}}}) {
    SCOPED_TRACE(c.lang);
    TempDir dir;
    // Light text over the dimmed screen: read as dark on light, like the clock.
    const std::string text = ShotText(dir, c.lang, "--screenshot-at 1.5", true);
    for (const char* w : c.words) EXPECT_NE(text.find(w), std::string::npos) << w << " in: " << text;
  }
}

TEST(MainScreenWindow, ClockModeShowsTheTimeLargeInLandscape) {
  if (!Have("xvfb-run") || !Have("tesseract")) GTEST_SKIP() << "xvfb-run and tesseract come with scripts/setup";
  TempDir dir;
  std::filesystem::create_directories(dir.File("data"));
  // A returning player who left the game in clock mode.
  WriteFile(dir.File("data/PondrelData.svk"),
            R"({"tutorial_status":{"__type":"int","value":3},"isClockMode":{"__type":"bool","value":true},)"
            R"("whatsNewVersion":{"__type":"string","value":")" PONDREL_VERSION R"("}})");
  const std::string text = ShotText(dir, "en_US.UTF-8", "--window 960x540 --screenshot-at 1.5", true);
  // "MM-dd HH:mm" (the colon blinks): the month and day of today, at least.
  const std::time_t now = std::time(nullptr);
  char date[8];
  std::strftime(date, sizeof date, "%m-%d", std::localtime(&now));
  EXPECT_NE(text.find(date), std::string::npos) << date << " in: " << text;
  EXPECT_EQ(text.find("Cleanness"), std::string::npos) << "no status panel in clock mode: " << text;
}
