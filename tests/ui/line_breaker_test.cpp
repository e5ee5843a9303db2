#include "platform/ui/line_breaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/rich_text.h"

namespace {
// Every character one unit wide, so widths read as character counts.
std::vector<std::string> Lines(const std::string& text, float width, bool balance, bool* brokeWord = nullptr) {
  const std::u32string s = DecodeUtf8(text);
  const std::vector<float> advances(s.size(), 1.f);
  std::vector<std::string> out;
  for (const BrokenLine& l : LineBreaker::Break(s, advances.data(), width, balance, brokeWord)) {
    std::u32string line = s.substr(l.begin, l.end - l.begin);
    while (!line.empty() && LineBreaker::IsSpace(line.back())) line.pop_back();
    out.push_back(EncodeUtf8(line));
  }
  return out;
}

TEST(LineBreaker, KinsokuAndBalancedLines) {
  struct Case {
    const char* text;
    float width;
    bool balance;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Balanced: the header no longer leaves "い" alone; the stop stays with its line either way.
      {"育てたい金魚を１匹えらんでください", 15, false, {"育てたい金魚を１匹えらんでくだ", "さい"}},
      {"育てたい金魚を１匹えらんでください", 15, true, {"育てたい金魚を１匹", "えらんでください"}},
      {"新しいスマホで復元してください。", 15, false, {"新しいスマホで復元してくださ", "い。"}},
      {"新しいスマホで復元してください。", 15, true, {"新しいスマホで復", "元してください。"}},
      {"ネットワーク接続設定をご確認ください。", 17, true, {"ネットワーク接続設定", "をご確認ください。"}},
      // Small kana and the long vowel mark never start a line; an opening bracket never ends one.
      {"ちょっと待って", 3, true, {"ちょっ", "と待っ", "て"}},
      {"コーヒーをどうぞ", 2, false, {"コー", "ヒー", "をど", "うぞ"}},
      {"（コードは再使用できません）", 10, true, {"（コードは再使", "用できません）"}},
      {"あいう「えお」", 4, false, {"あいう", "「えお」"}},
      // Latin words stay whole inside Japanese and English breaks at spaces, balanced.
      {"200Gを受け取る", 6, true, {"200Gを", "受け取る"}},
      {"Watch a video ad to get 200G", 20, false, {"Watch a video ad to", "get 200G"}},
      {"Watch a video ad to get 200G", 20, true, {"Watch a video", "ad to get 200G"}},
      {"Choose a goldfish you want to have.", 30, true, {"Choose a goldfish", "you want to have."}},
      {"Red&White Ryukin", 100, true, {"Red&White Ryukin"}},
      {"", 10, true, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    bool broke = true;
    EXPECT_EQ(Lines(c.text, c.width, c.balance, &broke), c.lines);
    EXPECT_FALSE(broke);
  }
}

TEST(LineBreaker, BreaksAWordWiderThanTheBoxAndSaysSo) {
  bool broke = false;
  EXPECT_EQ(Lines("Cleanness", 4, true, &broke), (std::vector<std::string>{"Cle", "ann", "ess"}));
  EXPECT_TRUE(broke);
}
}  // namespace
