#include "platform/ui/text_fitter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/font.h"
#include "platform/ui/rich_text.h"

namespace {
struct Fitted {
  TextLayout layout;
  float scale;
};

Fitted Fit(const std::string& text, float size, float w, float h, bool wrap, float minSize) {
  TextLayoutParams p;
  p.fontSize = size;
  p.width = w;
  p.height = h;
  p.wrap = wrap;
  p.alignment = TextAnchor::MiddleCenter;
  Fitted f;
  f.scale = TextFitter::Fit(Font::Get(), ParseRichText(text), p, minSize, f.layout);
  return f;
}

// Captions of the game in the boxes they are drawn in: each fits its box, shrinking only as far as needed,
// and takes a second line only below the readable minimum.
TEST(TextFitter, ShrinksThenWrapsIntoTheBox) {
  struct Case {
    const char* text;
    float size, w, h;
    bool wrap;
    float minSize;
    int lines;     // expected line count
    bool shrinks;  // expected to come out smaller than its size
  };
  const Case cases[] = {
      {"Red&White Ryukin", 34, 266, 80, false, 24, 1, true},               // a chooser cell
      {"リュウキン　赤白黒", 34, 266, 80, false, 24, 1, true},             //
      {"Red Ryukin", 34, 266, 80, false, 24, 1, false},                    // fits as it is
      {"Watch a video ad to get 200G", 52, 480, 140, false, 36, 2, true},  // a popup button
      {"Follow OS setting", 44, 300, 100, false, 30, 1, true},
      {"\nWatch a video ad to get 200G", 46, 640, 170, true, 30, 2, false},
      {"Reward earned · closes in 3", 48, 600, 100, false, 30, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Fitted f = Fit(c.text, c.size, c.w, c.h, c.wrap, c.minSize);
    EXPECT_LE(f.layout.contentWidth, c.w + 0.5f);
    EXPECT_LE(f.layout.contentHeight, c.h + 0.5f);
    EXPECT_FALSE(f.layout.brokeWord);
    EXPECT_EQ(f.layout.lineCount, c.lines);
    EXPECT_EQ(f.scale < 1, c.shrinks);
    EXPECT_GE(f.scale * c.size, c.minSize - 0.01f);
  }
}

TEST(TextFitter, MarkupSizesShrinkWithTheText) {
  const Fitted f = Fit("Backup completed.\n<size=140>ABCDEFGHJKMNP</size>", 40, 700, 400, true, 20);
  ASSERT_LT(f.scale, 1);
  EXPECT_NEAR(f.layout.glyphs.back().size, 140 * f.scale, 0.01);
  EXPECT_EQ(f.layout.lineCount, 2);
}

// A word too long for the box is drawn smaller on its line, and only it: the code stays on one line.
TEST(TextLayout, ShrinksALongWordInsteadOfBreakingIt) {
  TextLayoutParams p;
  p.fontSize = 40;
  p.width = 700;
  p.height = 600;
  p.shrinkLongWords = true;
  TextLayout l;
  LayoutText(Font::Get(), ParseRichText("Backup completed.\n<size=140><mono>ABCDE23456789</mono></size>"), p, l);
  EXPECT_EQ(l.lineCount, 2);
  EXPECT_TRUE(l.shrankWord);
  EXPECT_FALSE(l.brokeWord);
  EXPECT_LE(l.contentWidth, 700.5f);
  EXPECT_EQ(l.glyphs.front().size, 40);
  EXPECT_LT(l.glyphs.back().size, 140);
  EXPECT_TRUE(l.glyphs.back().code);
}

TEST(Font, CodeFaceIsMonospacedAndTellsZeroFromOh) {
  Font& f = Font::Get();
  ASSERT_TRUE(f.hasCodeFace()) << "fonts-dejavu-core is on every Debian desktop";
  EXPECT_FLOAT_EQ(f.Advance(U'1', false, true), f.Advance(U'W', false, true));
  EXPECT_FLOAT_EQ(f.Advance(U'0', false, true), f.Advance(U'l', false, true));
  EXPECT_NE(f.Advance(U'1', false, false), f.Advance(U'W', false, false));
  // Glyphs of the two faces are kept apart in the atlas.
  const AtlasGlyph& sans = f.Glyph(U'0', 40, false, false);
  const AtlasGlyph& mono = f.Glyph(U'0', 40, false, true);
  EXPECT_TRUE(mono.drawable);
  EXPECT_NE(sans.u0 + sans.v0, mono.u0 + mono.v0);
  // Characters the code face lacks come from the main face.
  EXPECT_FLOAT_EQ(f.Advance(U'金', false, true), f.Advance(U'金', false, false));
}
}  // namespace

namespace {
// Short lines written for a narrow button become fewer, longer ones on a wide button, when that lets the
// text be larger; breaks between Japanese characters join without a space.
TEST(TextFitter, JoinsShortLinesWhenThatMakesTheTextLarger) {
  TextLayoutParams p;
  p.fontSize = 46;
  p.width = 700;
  p.height = 170;
  p.alignment = TextAnchor::MiddleCenter;
  TextLayout kept, joined;
  const RichText thanks = ParseRichText("広告を見ていただき\nありがとうございます\nまた明日\nご覧ください");
  const float keptScale = TextFitter::Fit(Font::Get(), thanks, p, 20, kept);
  const float joinedScale = TextFitter::Fit(Font::Get(), thanks, p, 20, joined, true);
  EXPECT_EQ(kept.lineCount, 4);
  EXPECT_EQ(joined.lineCount, 2);
  EXPECT_GT(joinedScale, keptScale + 0.2f);
  EXPECT_EQ(EncodeUtf8(TextFitter::JoinLines(thanks, 0b101).chars),
            "広告を見ていただきありがとうございます\nまた明日ご覧ください");
  // Other scripts join with a space; blank lines stay.
  EXPECT_EQ(EncodeUtf8(TextFitter::JoinLines(ParseRichText("\nWatch a video\nad"), 0b11).chars), "\nWatch a video ad");
}
}  // namespace

namespace {
// The status row's "<size=60>%</size>" was written for a larger text than the one it is drawn at: taken
// against the size it was written for, the sign stays smaller than the digits, as its markup means.
TEST(TextLayout, MarkupSizesAreTakenAgainstTheSizeTheyWereWrittenFor) {
  TextLayoutParams p;
  p.fontSize = 44;
  p.width = 400;
  p.height = 100;
  TextLayout absolute, relative;
  const RichText row = ParseRichText("50<size=60>%</size>");
  LayoutText(Font::Get(), row, p, absolute);
  p.markupSize = 80;
  LayoutText(Font::Get(), row, p, relative);
  EXPECT_EQ(absolute.glyphs.back().size, 60);
  EXPECT_EQ(relative.glyphs.back().size, 33);
  EXPECT_EQ(relative.glyphs.front().size, 44);
}
}  // namespace
