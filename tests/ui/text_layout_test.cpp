#include "platform/ui/text_layout.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/static_reset.h"
#include "platform/ui/font.h"
#include "platform/ui/rich_text.h"
#include "ui_test_support.h"

namespace {
// The lines of a layout as strings (glyphs grouped by baseline).
std::vector<std::string> Lines(const TextLayout& l) {
  std::vector<std::string> out;
  float y = 1e9f;
  for (const LaidGlyph& g : l.glyphs) {
    if (out.empty() || std::abs(g.y - y) > 1e-3f) {
      out.emplace_back();
      y = g.y;
    }
    AppendUtf8(out.back(), g.cp);
  }
  return out;
}

TextLayout Lay(const std::string& text, float width, TextAnchor align = TextAnchor::UpperLeft, bool wrap = true,
               bool balance = true) {
  TextLayout l;
  TextLayoutParams p;
  p.balance = balance;
  p.fontSize = 40;
  p.width = width;
  p.height = 400;
  p.alignment = align;
  p.wrap = wrap;
  LayoutText(Font::Get(), ParseRichText(text), p, l);
  return l;
}

TEST(Font, FindsJapaneseFaceThroughFontconfig) {
  int index = -1;
  const std::string path = Font::Locate(index);
  ASSERT_FALSE(path.empty()) << "fonts-noto-cjk is part of the set-up";
  EXPECT_GE(index, 0);
  Font& f = Font::Get();
  ASSERT_TRUE(f.loaded());
  EXPECT_TRUE(f.HasGlyph(U'あ'));
  EXPECT_TRUE(f.HasGlyph(U'飼'));
  EXPECT_TRUE(f.HasGlyph(U'G'));
  const AtlasGlyph& g = f.Glyph(U'金', 32, false);
  EXPECT_TRUE(g.drawable);
  EXPECT_GT(g.width, 10);
  EXPECT_GT(f.Advance(U'W', true), f.Advance(U'W', false));
}

// The atlas starts small and doubles as glyphs fill it; a glyph placed before a growth still reads its own
// pixels through its (rescaled) coordinates.
TEST(Font, AtlasGrowsAndKeepsGlyphsWhereTheyWere) {
  StaticReset::ResetAll();  // a fresh font load: an empty atlas
  Font& font = Font::Get();
  ASSERT_TRUE(font.loaded());
  FontAtlas& atlas = font.atlas();
  EXPECT_EQ(atlas.size(), FontAtlas::kInitialSize);
  const AtlasGlyph first = font.Glyph(U'金', 48, false);
  ASSERT_TRUE(first.drawable);
  const int x0 = static_cast<int>(first.u0 * atlas.size() + 0.5f),
            y0 = static_cast<int>(first.v0 * atlas.size() + 0.5f);
  std::vector<uint8_t> cell;
  for (int y = 0; y < first.height; ++y)
    cell.insert(cell.end(), atlas.row(y0 + y) + x0, atlas.row(y0 + y) + x0 + first.width);
  const uint64_t resets = Font::atlasResets();
  for (char32_t cp = U'一'; atlas.size() == FontAtlas::kInitialSize && cp < U'一' + 400; ++cp)
    font.Glyph(cp, 96, false);
  ASSERT_EQ(atlas.size(), FontAtlas::kInitialSize * 2);
  EXPECT_GT(Font::atlasResets(), resets) << "quads built before the growth must be built again";
  const AtlasGlyph& moved = font.Glyph(U'金', 48, false);
  const int x1 = static_cast<int>(moved.u0 * atlas.size() + 0.5f),
            y1 = static_cast<int>(moved.v0 * atlas.size() + 0.5f);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  EXPECT_NEAR((moved.u1 - moved.u0) * atlas.size(), first.width, 1e-3);
  std::vector<uint8_t> now;
  for (int y = 0; y < moved.height; ++y)
    now.insert(now.end(), atlas.row(y1 + y) + x1, atlas.row(y1 + y) + x1 + moved.width);
  EXPECT_EQ(now, cell);
  font.Unload();
  EXPECT_EQ(atlas.size(), FontAtlas::kInitialSize);
  // The grown atlas's rows were never uploaded; an upload of the cleared one must not reach past its end.
  EXPECT_EQ(atlas.dirtyMin, 0);
  EXPECT_EQ(atlas.dirtyMax, FontAtlas::kInitialSize);
  StaticReset::ResetAll();
}

TEST(TextLayout, WrapsEnglishAtSpacesAndJapaneseBetweenCharacters) {
  const float w = Font::Get().Advance(U'x', false) * 40;
  // A box just wide enough for the first three words.
  const float three = Lay("Keep the code", 1e6f).contentWidth;
  const TextLayout english = Lay("Keep the code in a safe place.", three + 0.5f, TextAnchor::UpperLeft, true, false);
  const auto lines = Lines(english);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Keepthecode");
  std::string joined;
  for (const auto& l : lines) joined += l;
  EXPECT_EQ(joined, "Keepthecodeinasafeplace.");
  EXPECT_LE(english.contentWidth, three + 0.5f);
  // A trailing space never widens a line.
  EXPECT_NEAR(Lay("Keep the code ", 1e6f).contentWidth, three, 1e-3);
  // Japanese breaks anywhere, but never before the full stop.
  const float em = 40;
  const auto jp = Lines(Lay("新しいスマホで復元してください。", em * 7.5f, TextAnchor::UpperLeft, true, false));
  ASSERT_EQ(jp.size(), 3u);
  EXPECT_EQ(jp[0], "新しいスマホで");
  for (const auto& line : jp) EXPECT_NE(line.rfind("。", 0), 0u) << "a line starts with the full stop";
  // A word wider than the box is broken inside it; explicit breaks always break.
  EXPECT_GE(Lay("Cleanness", w * 3).lineCount, 3);
  EXPECT_EQ(Lay("a\n\nb", 1000).lineCount, 3);
  EXPECT_EQ(Lay("long line without any wrapping", 50, TextAnchor::UpperLeft, false).lineCount, 1);
}

TEST(TextLayout, AlignsLinesAndStacksMixedSizes) {
  const TextLayout left = Lay("Gold", 600, TextAnchor::UpperLeft);
  const TextLayout centre = Lay("Gold", 600, TextAnchor::MiddleCenter);
  const TextLayout right = Lay("Gold", 600, TextAnchor::LowerRight);
  const float width = left.contentWidth;
  EXPECT_NEAR(left.glyphs.front().x, 0, 1e-3);
  EXPECT_NEAR(centre.glyphs.front().x, (600 - width) / 2, 1e-2);
  EXPECT_NEAR(right.glyphs.front().x, 600 - width, 1e-2);
  // Vertically: the middle sits halfway between top and bottom.
  EXPECT_NEAR(centre.glyphs.front().y, (left.glyphs.front().y + right.glyphs.front().y) / 2, 1e-2);

  // A big line pushes the next baseline down by its own height.
  const TextLayout mixed = Lay("\nDaily reward\n<size=120><b>300G</b></size>", 1000);
  ASSERT_EQ(mixed.lineCount, 3);
  const LaidGlyph& d = mixed.glyphs.front();
  const LaidGlyph& g = mixed.glyphs.back();
  EXPECT_EQ(g.size, 120);
  EXPECT_TRUE(g.bold);
  EXPECT_NEAR(d.y - g.y, 120 * Font::Get().lineHeight(), 0.5f);
}
}  // namespace

namespace {
// Puts the font setting back, so the tests after it lay out with the installed font.
struct FontFileSetting {
  explicit FontFileSetting(const std::string& file) { Settings::Get().fontFile = file; }
  ~FontFileSetting() { Settings::Get().fontFile.clear(); }
};

TEST(Font, FontFileSettingOverridesAndABadOneStillLaysOut) {
  TestApp app;
  FontFileSetting missing(app.dataDir() + "/missing.otf");
  Font& f = Font::Get();
  EXPECT_FALSE(f.loaded());
  EXPECT_TRUE(app.Logged("Font: cannot load"));
  // Texts still take room (so layouts stay sane) and simply draw nothing.
  EXPECT_EQ(Lay("Gold 金", 1000).glyphs.size(), 5u);
  EXPECT_GT(Lay("Gold 金", 1000).contentWidth, 100);
}

TEST(Font, FontFileSettingIsUsedWhenSet) {
  int index = 0;
  const std::string path = Font::Locate(index);
  ASSERT_FALSE(path.empty());
  FontFileSetting installed(path);
  EXPECT_EQ(Font::Get().path(), path);
  EXPECT_TRUE(Font::Get().HasGlyph(U'金'));
}
}  // namespace
