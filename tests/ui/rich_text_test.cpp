/*
 * Checks how ParseRichText splits marked-up text into bare characters and the styles that apply to
 * them, and how the UTF-8 helpers convert to and from code points. The style tests parse a string,
 * compare its visible text, then find a word in it and use that position to look up the style in
 * force there.
 */
#include "platform/ui/rich_text.h"

#include <gtest/gtest.h>

namespace {
std::string Plain(const RichText& r) {
  return EncodeUtf8(r.chars);
}
// Styles are reached through a per-character index into a shared table. The reference points into
// r, so r has to outlive it.
const RichStyle& StyleOf(const RichText& r, size_t index) {
  return r.styles[r.styleOf[index]];
}
// Decoding the needle first makes the result a code point index, which is what StyleOf takes. A
// missing needle gives npos, which is out of range there.
size_t Find(const RichText& r, const std::string& needle, size_t from = 0) {
  return r.chars.find(DecodeUtf8(needle), from);
}

TEST(RichText, StatusLineNestsColourAndSizeAcrossLineBreaks) {
  const RichText r = ParseRichText(
      "<color=#aacccc>Day</color> {0}\n<color=#aacccc>Gold</color> {1}<color=#aacccc>G\nSize</color> {2}"
      "<color=#aacccc>mm\nCleanness</color> {3}<color=#aacccc><size=60>%</size>\nSatiety</color> {4}"
      "<color=#aacccc><size=60>%</size></color>");
  EXPECT_EQ(Plain(r), "Day {0}\nGold {1}G\nSize {2}mm\nCleanness {3}%\nSatiety {4}%");
  const Color label = Color::FromHex(0xaacccc);
  EXPECT_TRUE(StyleOf(r, Find(r, "Day")).hasColor);
  EXPECT_EQ(StyleOf(r, Find(r, "Day")).color, label);
  EXPECT_FALSE(StyleOf(r, Find(r, "{0}")).hasColor);
  // "G\nSize" is one coloured span over the line break.
  const size_t size = Find(r, "Size");
  EXPECT_TRUE(StyleOf(r, size).hasColor);
  EXPECT_TRUE(StyleOf(r, size - 1).hasColor);  // the line break itself
  // "%" is small and coloured; "Satiety" after it keeps the colour but not the size.
  const size_t pct = Find(r, "%");
  EXPECT_EQ(StyleOf(r, pct).size, 60);
  EXPECT_TRUE(StyleOf(r, pct).hasColor);
  const size_t satiety = Find(r, "Satiety");
  // Size 0 means that no size tag is in force.
  EXPECT_EQ(StyleOf(r, satiety).size, 0);
  EXPECT_TRUE(StyleOf(r, satiety).hasColor);
  EXPECT_FALSE(StyleOf(r, Find(r, "{4}")).hasColor);
}

TEST(RichText, BoldInsideSizeAndJapanese) {
  const RichText r = ParseRichText("\n\n本日のそうじボーナス\n<size=120><b>300G</b></size>");
  EXPECT_EQ(Plain(r), "\n\n本日のそうじボーナス\n300G");
  const size_t gold = Find(r, "300G");
  EXPECT_TRUE(StyleOf(r, gold).bold);
  EXPECT_EQ(StyleOf(r, gold).size, 120);
  EXPECT_FALSE(StyleOf(r, Find(r, "本")).bold);
}

TEST(RichText, WhatIsNotATagIsShownAsWritten) {
  struct Case {
    const char* in;
    const char* shown;
  } cases[] = {
      {"a <i>b</i>", "a <i>b</i>"},                          // unknown tags
      {"<color=#aacc>x</color>", "<color=#aacc>x</color>"},  // bad colour, so the close has nothing open
      {"<color=#zzzzzz>x", "<color=#zzzzzz>x"},              // not hex
      {"<size=abc>x", "<size=abc>x"},                        // not a number
      {"</b>x", "</b>x"},                                    // closing with nothing open
      {"<col\nor=#aacccc>x", "<col\nor=#aacccc>x"},          // a tag broken by a line break
      {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
      {"<<b>x</b>", "<x"},
      {"<b>open to the end", "open to the end"},
  };
  for (const auto& c : cases) EXPECT_EQ(Plain(ParseRichText(c.in)), c.shown) << c.in;
  // With false as the second argument even well-formed tags stay in the text.
  EXPECT_EQ(Plain(ParseRichText("<b>x</b>", false)), "<b>x</b>");
}

TEST(RichText, Utf8RoundTripAndMalformedBytes) {
  const std::string s = "Gold 所持金 🐟";
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(s)), s);
  // The literal is split because "\xffb" would read as one hex escape. The cut-off sequence e3 81
  // yields one U+FFFD per byte, hence two at the end.
  EXPECT_EQ(DecodeUtf8("a\xff"
                       "b\xe3\x81"),
            (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD, 0xFFFD}));
  std::string t = "abc日本";
  // Removes all three bytes of "本", taking the string from 9 bytes to 6.
  PopLastCodePoint(t);
  EXPECT_EQ(t, "abc日");
}
}  // namespace
