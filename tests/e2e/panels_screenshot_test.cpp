// The shop and the settings screen as the windowed game draws them under Xvfb, read back by OCR: the
// labels and prices a player reads must come out of the real renderer legibly, in both languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Gold, two fish (arrived 2025-12-22), two substrates and one ornament bought, in the given language, by a
// returning player of this version.
void WriteSave(const std::string& dir, const std::string& language) {
  std::system(("mkdir -p " + dir).c_str());
  std::ofstream(dir + "/PondrelData.svk")
      << R"({"language":{"__type":"string","value":")" << language << R"("},)"
      << R"("UserGold":{"__type":"int","value":12345},"SubstrateMax":{"__type":"int","value":2},)"
      << R"("substrate":{"__type":"int","value":2},"DecoMax":{"__type":"int","value":1},)"
      << R"("tutorial_status":{"__type":"int","value":3},)"
      // This version's what's-new message already seen, so no message covers the panel.
      << R"("whatsNewVersion":{"__type":"string","value":")" << PONDREL_VERSION << R"("},)"
      << R"("player_fish_list":{"__type":"List<FishData>","value":[)"
      << R"({"fish_type_id":3,"born_date":{"ticks":639019584000000000},"body_scale":1.0675,"target_body_scale":0},)"
      << R"({"fish_type_id":27,"born_date":{"ticks":639019584000000000},"body_scale":1.0,"target_body_scale":0}]}})";
}

// Runs the panel demo in a window and returns what tesseract reads in its screenshot.
std::string ReadPanel(const TempDir& dir, const std::string& demoArgs, const std::string& window,
                      const std::string& ocrLanguage) {
  const std::string shot = dir.path() + "/shot.png";
  const std::string run =
      "cd " + dir.path() +
      " && ASAN_OPTIONS=detect_leaks=0 ALSOFT_DRIVERS=null xvfb-run -a -s '-screen 0 1280x1024x24' " +
      std::string(PONDREL_BINARY_DIR) + "/pondrel --data-dir " + dir.path() + "/data --window " + window +
      " --demo panel " + demoArgs + " --screenshot " + shot + " --screenshot-at 1.5 > out.txt 2>&1";
  if (std::system(run.c_str()) != 0) return "<the game failed>";
  // The screenshot has the window's size; tesseract reads its small kana from a picture twice as large, dark
  // text on light.
  std::string read = shot;
  if (ocrLanguage == "jpn") {
    read = dir.path() + "/big.png";
    if (std::system(("convert " + shot + " -resize 200% -colorspace Gray -negate " + read).c_str()) != 0)
      return "<convert failed>";
  }
  const std::string ocr = "tesseract " + read + " " + dir.path() + "/ocr -l " + ocrLanguage + " > /dev/null 2>&1";
  if (std::system(ocr.c_str()) != 0) return "<tesseract failed>";
  std::ifstream f(dir.path() + "/ocr.txt");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Case {
  const char* language;
  const char* demoArgs;
  const char* window;
  const char* ocr;
  std::vector<std::string> expected;
};

TEST(PanelsScreenshot, RowLabelsAndPricesAreLegible) {
  const Case cases[] = {
      {"en",
       "shop 1",
       "540x960",
       "eng",
       {"You have 12,345G", "Colorful Gravel", "1500G", "Black Rocks", "1000G", "Ceratophyllum", "500G",
        "Price : 3,000G"}},
      {"en",
       "options 0",
       "960x540",
       "eng",
       {"Display sleep", "Never sleep", "More Apps", "Help to translate this app", "Data Transfer"}},
      {"ja", "options 0", "540x960", "jpn", {"メールを送る", "作者のアプリ一覧", "データ引き継ぎ", "もどる"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.demoArgs + " " + c.window);
    TempDir dir;
    WriteSave(dir.path() + "/data", c.language);
    const std::string text = ReadPanel(dir, c.demoArgs, c.window, c.ocr);
    for (const std::string& e : c.expected) EXPECT_NE(text.find(e), std::string::npos) << e << " in:\n" << text;
  }
}

}  // namespace
