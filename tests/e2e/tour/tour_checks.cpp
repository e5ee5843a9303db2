/*
 * Checks the texts the game drew in a screenshot, first by geometry and then by OCR. LoadScreen
 * reads the JSON file beside the picture and keeps only texts that are visible and not covered by
 * later panels, so both checks work on what a player can see. CheckLayout compares boxes and
 * languages without opening the picture. CheckLegible reopens the pictures, gathers the texts on
 * one sheet for a single tesseract run and compares what was read with what was drawn. Problems
 * come back as findings, and an empty list means none were found.
 */
#include "tour_checks.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/ui/rich_text.h"
#include "support/run_command.h"

namespace {
constexpr float kSlack = 2;       // pixels a glyph box may pass an edge (antialiasing, rounding)
constexpr float kCovered = 0.4f;  // opacity of later panels (a dialog's backdrop) that puts a text behind
constexpr float kLegible = 0.5f;  // share of a text's letters that OCR must read back

// The array holds x, y, width and height. A short array or a wrong type throws, which LoadScreen
// turns into its error text.
Box ToBox(const nlohmann::json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()};
}
// Boxes that don't meet give zero width or height, never a negative one, so callers need only
// compare the size with kSlack.
Box Intersect(const Box& a, const Box& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  return {x0, y0, std::max(0.f, std::min(a.x1(), b.x1()) - x0), std::max(0.f, std::min(a.y1(), b.y1()) - y0)};
}
bool Inside(const Box& inner, const Box& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.x1() <= outer.x1() + kSlack &&
         inner.y1() <= outer.y1() + kSlack;
}
std::string Str(const Box& b) {
  char s[64];
  std::snprintf(s, sizeof s, "[%.0f,%.0f %.0fx%.0f]", b.x, b.y, b.w, b.h);
  return s;
}

// Kana, kanji, half-width katakana and the repeat mark U+3005. Full-width Latin letters don't
// count as Japanese.
bool Japanese(char32_t c) {
  return (c >= 0x3040 && c <= 0x30ff) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xff66 && c <= 0xff9f) || c == 0x3005;
}
// An English word: three ASCII letters in a row with a small one among them ("BGM", "OFF" and "OK" belong to
// both languages).
bool HasEnglishWord(const std::u32string& s) {
  int run = 0;
  bool small = false;
  for (char32_t c : s) {
    // Setting bit 0x20 folds ASCII capitals onto small letters, so one range test covers both.
    const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    run = letter ? run + 1 : 0;
    // Any non-letter resets both run and small: "BGM on" has three capitals and then two small
    // letters, so it is no English word.
    small = letter && (small || (c >= 'a' && c <= 'z'));
    if (run >= 3 && small) return true;
  }
  return false;
}

// Letters and digits only, lower case, full-width forms as ASCII: what OCR and the game can agree on.
std::u32string Normalised(const std::u32string& s) {
  std::u32string out;
  for (char32_t c : s) {
    // Must come before the lower-casing: full-width A (U+FF21) becomes U+0041 here and "a" on the
    // next line. "Price : 3,000G" ends up as "price3000g".
    if (c >= 0xff01 && c <= 0xff5e) c -= 0xfee0;
    if (c >= 'A' && c <= 'Z') c += 0x20;
    const bool ascii = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (ascii || (c >= 0x3040 && c <= 0x9fff)) out += c;
  }
  return out;
}
// Length of the longest common subsequence, keeping two rows of the table. Misread letters cost
// only themselves: "gold" against "g0ld" gives 3. After each swap prev holds the finished row,
// hence the return from prev.
size_t CommonSubsequence(const std::u32string& a, const std::u32string& b) {
  std::vector<size_t> row(b.size() + 1, 0), prev(b.size() + 1, 0);
  for (char32_t ca : a) {
    for (size_t j = 0; j < b.size(); ++j) row[j + 1] = ca == b[j] ? prev[j] + 1 : std::max(row[j], prev[j + 1]);
    std::swap(row, prev);
  }
  return prev[b.size()];
}

// The opacity of the panels drawn after `order` over point (x, y).
float CoverAt(const Screen& s, int order, float x, float y) {
  // Multiplies what each later panel lets through: two panels of alpha 0.25 leave 0.5625, a cover
  // of 0.4375 that passes kCovered, though one alone would not.
  float through = 1;
  for (const ShownPanel& p : s.panels) {
    if (p.order > order && x >= p.rect.x && x <= p.rect.x1() && y >= p.rect.y && y <= p.rect.y1())
      through *= 1 - p.alpha;
  }
  return 1 - through;
}
}  // namespace

bool LoadScreen(const std::string& name, const std::string& png, Screen& out, std::string& error) {
  const std::string file = png.substr(0, png.rfind('.')) + ".texts.json";
  std::ifstream in(file);
  if (!in) {
    error = "no " + file;
    return false;
  }
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    // Clears whatever a reused Screen held, since panels and texts are appended below.
    out = Screen{};
    out.name = name;
    out.png = png;
    out.language = j.at("language").get<std::string>();
    out.width = j.at("frame").at(0).get<int>();
    out.height = j.at("frame").at(1).get<int>();
    // Panels must be loaded before the texts, because CoverAt looks them up while texts are being
    // filtered.
    for (const auto& p : j.at("panels"))
      out.panels.push_back({ToBox(p.at("rect")), p.at("alpha").get<float>(), p.at("order").get<int>()});
    const Box frame{0, 0, static_cast<float>(out.width), static_cast<float>(out.height)};
    for (const auto& t : j.at("texts")) {
      ShownText e;
      e.path = t.at("path").get<std::string>();
      e.shown = t.at("shown").get<std::string>();
      e.ink = ToBox(t.at("ink"));
      e.box = ToBox(t.at("box"));
      e.clip = ToBox(t.at("clip"));
      const auto& c = t.at("color");
      // Weighted brightness of the text colour; CheckLegible inverts light texts so that glyphs
      // are always the dark part.
      e.light = 0.3f * c.at(0).get<float>() + 0.59f * c.at(1).get<float>() + 0.11f * c.at(2).get<float>() > 0.5f;
      e.order = t.at("order").get<int>();
      const Box seen = Intersect(Intersect(e.ink, e.clip), frame);
      if (seen.w <= kSlack || seen.h <= kSlack) continue;  // scrolled away or off screen
      // Only the centre of the visible part is probed, so a panel over one end of a text does not
      // hide it.
      if (CoverAt(out, e.order, seen.x + seen.w / 2, seen.y + seen.h / 2) >= kCovered) continue;
      out.texts.push_back(std::move(e));
    }
  } catch (const std::exception& e) {
    error = file + ": " + e.what();
    return false;
  }
  return true;
}

std::vector<Finding> CheckLayout(const Screen& s) {
  std::vector<Finding> out;
  const Box frame{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  for (size_t i = 0; i < s.texts.size(); ++i) {
    const ShownText& t = s.texts[i];
    const std::u32string chars = DecodeUtf8(t.shown);
    // A list's rows pass under its edges as it scrolls; anything else cut by a mask is clipped.
    const bool listRow = t.path.find("/Viewport/") != std::string::npos;
    if (!listRow && !Inside(t.ink, t.clip))
      out.push_back({s.name, t.path, "clipped", t.shown + " " + Str(t.ink) + " in " + Str(t.clip)});
    // A list row may leave the frame while scrolling, but it must still fit its own box.
    if (!Inside(t.ink, t.box) || (!listRow && !Inside(t.ink, frame)))
      out.push_back({s.name, t.path, "overflows", t.shown + " " + Str(t.ink) + " out of " + Str(t.box)});
    const bool japanese = std::any_of(chars.begin(), chars.end(), Japanese);
    // On a Japanese screen an English word is accepted beside Japanese characters in the same
    // text; on other screens a single Japanese character is a finding.
    if (s.language == "ja" ? HasEnglishWord(chars) && !japanese : japanese)
      out.push_back({s.name, t.path, "language", t.shown});
    // Starting at i + 1 reports each pair once. Ink is cut by its clip first, so hidden parts of
    // list rows can't collide.
    for (size_t k = i + 1; k < s.texts.size(); ++k) {
      const ShownText& o = s.texts[k];
      const Box both = Intersect(Intersect(t.ink, t.clip), Intersect(o.ink, o.clip));
      if (both.w > kSlack && both.h > kSlack)
        out.push_back({s.name, t.path, "overlaps", t.shown + " with " + o.path + " " + o.shown});
    }
  }
  return out;
}

std::vector<Finding> CheckLegible(const std::vector<Screen>& screens, const std::string& workDir) {
  struct Crop {
    // Points into the caller's screens, which must stay unchanged during the call.
    const Screen* screen;
    const ShownText* text;
    int y0, y1;  // rows in the sheet
    std::string read;
  };
  std::vector<Crop> crops;
  std::vector<std::vector<uint8_t>> rows;  // the sheet, grey, built row by row
  constexpr int kScale = 2, kGap = 48, kMargin = 16;
  int sheetWidth = 0;
  std::vector<std::vector<uint8_t>> pieces;
  std::vector<std::pair<int, int>> sizes;
  for (const Screen& s : screens) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(s.png.c_str(), &w, &h, &n, 4);
    if (!px) continue;
    for (const ShownText& t : s.texts) {
      // Too short for OCR to judge (it misses two-kanji words that any reader reads), or a list row half
      // under the list's edge.
      if (Normalised(DecodeUtf8(t.shown)).size() < 3 || !Inside(t.ink, t.clip)) continue;
      // Four pixels of surroundings, cut to the clip and the real picture size, which keeps the
      // pixel reads below inside the buffer.
      const Box b = Intersect({t.ink.x - 4, t.ink.y - 4, t.ink.w + 8, t.ink.h + 8},
                              Intersect(t.clip, {0, 0, static_cast<float>(w), static_cast<float>(h)}));
      const int cx = static_cast<int>(b.x), cy = static_cast<int>(b.y);
      const int cw = static_cast<int>(b.w), ch = static_cast<int>(b.h);
      if (cw < 4 || ch < 4) continue;
      // Grey, dark glyphs on light, doubled.
      std::vector<float> grey(static_cast<size_t>(cw) * ch);
      float lo = 1, hi = 0;
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
          const unsigned char* p = px + (static_cast<size_t>(cy + y) * w + cx + x) * 4;
          float v = (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.f;
          if (t.light) v = 1 - v;
          grey[static_cast<size_t>(y) * cw + x] = v;
          // The crop's own range sets the threshold: with lo 0.2 and hi 0.8, values under 0.5 turn
          // black. The 0.05 minimum avoids dividing by zero in a flat crop.
          lo = std::min(lo, v), hi = std::max(hi, v);
        }
      std::vector<uint8_t> piece(static_cast<size_t>(cw) * kScale * ch * kScale);
      for (int y = 0; y < ch * kScale; ++y)
        for (int x = 0; x < cw * kScale; ++x) {
          const float v = grey[static_cast<size_t>(y / kScale) * cw + x / kScale];
          // Black on white only: the grey of a button behind the glyphs confuses tesseract's line finder.
          piece[static_cast<size_t>(y) * cw * kScale + x] = (v - lo) / std::max(hi - lo, 0.05f) < 0.5f ? 0 : 255;
        }
      // pieces, sizes and crops share one index, so the three must grow together.
      pieces.push_back(std::move(piece));
      sizes.push_back({cw * kScale, ch * kScale});
      crops.push_back({&s, &t, 0, 0, ""});
      sheetWidth = std::max(sheetWidth, cw * kScale + 2 * kMargin);
    }
    stbi_image_free(px);
  }
  // Past this point there is at least one crop, and so a first screen to take the language from.
  if (crops.empty()) return {};
  int y = kGap;
  for (size_t i = 0; i < crops.size(); ++i) {
    // A first crop 40 rows high takes rows 48 to 88, and the next starts at 136.
    crops[i].y0 = y;
    crops[i].y1 = y + sizes[i].second;
    y += sizes[i].second + kGap;
  }
  const int sheetHeight = y;
  std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight, 255);
  for (size_t i = 0; i < crops.size(); ++i)
    for (int r = 0; r < sizes[i].second; ++r)
      std::copy_n(&pieces[i][static_cast<size_t>(r) * sizes[i].first], sizes[i].first,
                  &sheet[static_cast<size_t>(crops[i].y0 + r) * sheetWidth + kMargin]);
  const std::string pgm = workDir + "/ocr_sheet.pgm";
  {
    // The block closes the file, so tesseract reads it whole.
    std::ofstream f(pgm, std::ios::binary);
    f << "P5\n" << sheetWidth << " " << sheetHeight << "\n255\n";
    f.write(reinterpret_cast<const char*>(sheet.data()), static_cast<std::streamsize>(sheet.size()));
  }
  // One language serves the whole sheet, so the screens of one call should share it.
  const std::string language = screens.front().language == "ja" ? "jpn" : "eng";
  std::string output;
  RunCommand("OMP_THREAD_LIMIT=1 tesseract " + pgm + " " + workDir + "/ocr_sheet -l " + language + " --psm 4 tsv",
             output);
  std::ifstream tsv(workDir + "/ocr_sheet.tsv");
  std::string line;
  std::getline(tsv, line);  // header
  while (std::getline(tsv, line)) {
    std::stringstream fields(line);
    std::vector<std::string> f;
    for (std::string cell; std::getline(fields, cell, '\t');) f.push_back(cell);
    // Level 5 rows are words; columns 7, 9 and 11 hold top, height and text.
    if (f.size() < 12 || f[0] != "5" || f[11].empty()) continue;
    // A word belongs to the crop whose band, widened by half a gap, holds its middle. With the
    // rows above, the bands meet at 112 without overlapping, so no word counts twice.
    const float mid = std::stof(f[7]) + std::stof(f[9]) / 2;
    for (Crop& c : crops)
      if (mid >= c.y0 - kGap / 2 && mid < c.y1 + kGap / 2) c.read += f[11];
  }
  std::vector<Finding> out;
  for (const Crop& c : crops) {
    const std::u32string want = Normalised(DecodeUtf8(c.text->shown));
    const std::u32string got = Normalised(DecodeUtf8(c.read));
    // want has at least three characters, as shorter texts were skipped, so the division is
    // defined. Extra letters read don't lower the share, and exactly half still passes.
    const float share = static_cast<float>(CommonSubsequence(want, got)) / static_cast<float>(want.size());
    if (share < kLegible)
      out.push_back({c.screen->name, c.text->path, "illegible", "drew " + c.text->shown + ", read " + c.read});
  }
  return out;
}
