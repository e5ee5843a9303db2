/*
 * Finds font files through fontconfig, opens them with FreeType, and serves advances in ems and
 * rendered glyphs in one shared atlas. Font::Get loads the main face and, if there is one, a
 * monospaced face for codes. Glyph renders a character the first time it is asked for, places it
 * through FontAtlas::Allocate and caches the result by character, size and style. A full atlas
 * grows or starts over, and atlasResets_ then tells users that coordinates they hold are stale.
 * The dirty row range records which part of the pixels has changed.
 */
#include "platform/ui/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/settings.h"
#include "core/static_reset.h"
#include "platform/engine/log.h"

namespace {
constexpr float kMissingAdvance = 0.55f;  // ems, when no font could be loaded
// Synthetic bold: the outline grows by this share of the pixel size on each side.
constexpr float kBoldStrength = 0.035f;
// An empty pixel to the right of and above each cell's last row keeps neighbours from bleeding
// into each other when texels are blended.
constexpr int kPad = 1;

FT_Face AsFace(void* f) {
  return static_cast<FT_Face>(f);
}
}  // namespace

FontAtlas::FontAtlas() : pixels_(static_cast<size_t>(kInitialSize) * kInitialSize, 0) {}

// Packs cells left to right on shelves as high as their tallest cell. A 10 x 12 and an 8 x 15 cell
// land at x = 0 and x = 11, and the shelf becomes 16 high. Returns false, with x and y untouched,
// when there is no room.
bool FontAtlas::Allocate(int w, int h, int& x, int& y) {
  if (w + kPad > size_ || h + kPad > size_) return false;
  if (shelfX_ + w + kPad > size_) {  // next shelf
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + kPad > size_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kPad;
  shelfH_ = std::max(shelfH_, h + kPad);
  return true;
}

// Doubles both sides and keeps cells at their pixel positions, so the current shelf simply goes
// on. Texture coordinates are fractions of the size, so the caller has to halve those it holds.
bool FontAtlas::Grow() {
  if (size_ >= kMaxSize) return false;
  const int old = size_;
  size_ *= 2;
  // Copied row by row, because the row length changes with the size.
  std::vector<uint8_t> grown(static_cast<size_t>(size_) * size_, 0);
  for (int y = 0; y < old; ++y)
    std::memcpy(&grown[static_cast<size_t>(y) * size_], &pixels_[static_cast<size_t>(y) * old], old);
  pixels_ = std::move(grown);
  MarkDirty(0, size_);
  return true;
}

void FontAtlas::Clear() {
  size_ = kInitialSize;
  pixels_.assign(static_cast<size_t>(size_) * size_, 0);
  // Gives back the memory of an atlas that had grown.
  pixels_.shrink_to_fit();
  shelfX_ = shelfY_ = shelfH_ = 0;
  // Set, not merged: rows of a larger atlas not yet uploaded do not exist any more.
  dirtyMin = 0;
  dirtyMax = size_;
}

// The range is half open, and min >= max means nothing is pending. Merging gives one span: rows 10
// to 20 and 40 to 50 become 10 to 50.
void FontAtlas::MarkDirty(int y0, int y1) {
  if (dirtyMin >= dirtyMax) {
    dirtyMin = y0;
    dirtyMax = y1;
  } else {
    dirtyMin = std::min(dirtyMin, y0);
    dirtyMax = std::max(dirtyMax, y1);
  }
}

Font::Font() {
  // -1 marks a width not measured yet; zero is a valid advance.
  for (auto& table : asciiAdvance_) std::fill(std::begin(table), std::end(table), -1.f);
}

Font::~Font() {
  // Faces go before the library, since FT_Done_FreeType also frees the faces that still belong to
  // it.
  if (codeFace_) FT_Done_Face(AsFace(codeFace_));
  if (face_) FT_Done_Face(AsFace(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

namespace {
Font* defaultFont = nullptr;  // lives for the whole run; glyph quads point into its atlas
bool defaultLoaded = false;
std::string defaultFor;  // the font_file setting it was loaded for
}  // namespace

Font& Font::Get() {
  if (!defaultFont) defaultFont = new Font();
  // A changed font_file setting takes effect at the next use.
  if (!defaultLoaded || defaultFor != Settings::Get().fontFile) {
    // Noted before the attempt, so a font that fails to load is not looked up and logged again on
    // each call, but only after a reset or a changed setting.
    defaultLoaded = true;
    defaultFor = Settings::Get().fontFile;
    Font* f = defaultFont;
    f->Unload();
    int index = 0;
    std::string path = Settings::Get().fontFile;
    if (path.empty()) path = Locate(index);
    if (path.empty()) {
      Debug::LogError("Font: no Japanese-capable font found (install fonts-noto-cjk or set font_file)");
    } else if (!f->Load(path, index)) {
      Debug::LogError("Font: cannot load " + path);
    } else if (const std::string code = LocateCode(); code.empty() || !f->LoadCode(code)) {
      Debug::LogWarning("Font: no monospaced face found (install fonts-dejavu-core); codes use the main face");
    }
  }
  return *defaultFont;
}

// Does not trigger a load. A non-null result says that loading was tried, not that a face was
// found.
Font* Font::GetIfLoaded() {
  return defaultLoaded ? defaultFont : nullptr;
}

namespace {
// The next Get() loads the font anew from the settings, into the same object.
const StaticReset reset(Layer::Ui, [] { defaultLoaded = false; });
}  // namespace

// Drops the faces and everything derived from them but keeps the FreeType library for the next
// Load. The metrics return to stand-by values in ems, so text can still be measured without a
// font: 1.2 at 20 pixels is a line of 24.
void Font::Unload() {
  if (codeFace_) FT_Done_Face(AsFace(codeFace_));
  codeFace_ = nullptr;
  if (face_) FT_Done_Face(AsFace(face_));
  face_ = nullptr;
  path_.clear();
  ascender_ = 0.88f;
  descender_ = -0.12f;
  lineHeight_ = 1.2f;
  for (auto& table : asciiAdvance_) std::fill(std::begin(table), std::end(table), -1.f);
  advances_.clear();
  glyphs_.clear();
  currentPixelSize_ = currentCodePixelSize_ = 0;
  atlas_.Clear();
}

// Tries the names in order and returns the file of the first match that is monospaced, or an empty
// string.
std::string Font::LocateCode() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string out;
  for (const char* name : {"DejaVu Sans Mono:spacing=mono", "Noto Sans Mono:spacing=mono"}) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern) continue;
    // fontconfig expects both substitutions before a match, to apply the configuration's rules and
    // fill in what the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      // fontconfig answers its best guess for any name; only a face that really is monospaced will do.
      int spacing = 0;
      FcChar8* file = nullptr;
      if (FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing == FC_MONO &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The file name belongs to the match pattern, so it is copied before the pattern is
        // destroyed.
        out = reinterpret_cast<const char*>(file);
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (!out.empty()) break;
  }
  FcConfigDestroy(config);
  return out;
}

std::string Font::Locate(int& faceIndex) {
  faceIndex = 0;
  // A configuration of our own, freed after the query, so no fontconfig state outlives the lookup.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string out;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Noto Sans CJK JP:lang=ja"))) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      FcLangSet* langs = nullptr;
      // A match without Japanese coverage would draw boxes for kana; treat it as no font.
      const bool japanese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
      if (japanese && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        out = reinterpret_cast<const char*>(file);
        int index = 0;
        // A collection file holds several faces, and the index selects the one that matched.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) faceIndex = index;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return out;
}

// The new face is opened and checked before the old one is released, so a failure here leaves the
// current font in use.
bool Font::Load(const std::string& path, int faceIndex) {
  if (!library_) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    library_ = lib;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), faceIndex, &face) != 0) return false;
  // The metrics in ems and the free choice of pixel size below need outlines, so bitmap-only fonts
  // are refused.
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return false;
  }
  if (face_) FT_Done_Face(AsFace(face_));
  face_ = face;
  path_ = path;
  // Font units become ems: an ascender of 880 in a face of 1000 units per em gives 0.88.
  const float upem = static_cast<float>(face->units_per_EM);
  ascender_ = face->ascender / upem;
  descender_ = face->descender / upem;
  lineHeight_ = face->height / upem;
  advances_.clear();
  glyphs_.clear();
  for (auto& table : asciiAdvance_) std::fill(std::begin(table), std::end(table), -1.f);
  atlas_.Clear();
  // The size is set on the face, and a new face has none yet. 0 differs from every size Glyph
  // uses, so the next call sets it.
  currentPixelSize_ = 0;
  return true;
}

// Needs the library and main face that Load sets up. It leaves the caches alone; Get calls it
// straight after Load, when they are empty.
bool Font::LoadCode(const std::string& path) {
  if (!library_ || !face_) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) return false;
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    return false;
  }
  if (codeFace_) FT_Done_Face(AsFace(codeFace_));
  codeFace_ = face;
  currentCodePixelSize_ = 0;
  return true;
}

void* Font::FaceFor(char32_t cp, bool code) const {
  // Index 0 means the face lacks the character, so for example kana inside a code come from the
  // main face.
  if (code && codeFace_ && FT_Get_Char_Index(AsFace(codeFace_), cp) != 0) return codeFace_;
  return face_;
}

bool Font::HasGlyph(char32_t cp) const {
  return face_ && FT_Get_Char_Index(AsFace(face_), cp) != 0;
}

float Font::Advance(char32_t cp, bool bold, bool code) {
  // Without a code face the flag is dropped, so both kinds of text share one cache entry.
  code = code && codeFace_;
  // Code points end at 0x10FFFF, which leaves the two top bits free for the style.
  const uint32_t key = static_cast<uint32_t>(cp) | (bold ? 0x80000000u : 0u) | (code ? 0x40000000u : 0u);
  if (cp < 128) {
    // Tables in order: plain, bold, code, bold code.
    float& cached = asciiAdvance_[bold + 2 * code][cp];
    if (cached >= 0) return cached;
  } else {
    auto it = advances_.find(key);
    if (it != advances_.end()) return it->second;
  }
  float adv = kMissingAdvance;
  if (face_) {
    FT_Face face = AsFace(FaceFor(cp, code));
    adv = 0;
    // Unscaled and unhinted, the advance comes in font units and holds for any pixel size. A
    // character that fails to load gets 0.
    if (FT_Load_Char(face, cp, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
      adv = face->glyph->advance.x / static_cast<float>(face->units_per_EM);
    }
  }
  // Makes room for the growth on both sides: 0.5 becomes 0.57. Zero-width characters stay at zero.
  if (bold && adv > 0) adv += 2 * kBoldStrength;
  if (cp < 128) {
    asciiAdvance_[bold + 2 * code][cp] = adv;
  } else {
    advances_[key] = adv;
  }
  return adv;
}

// The reference points into glyphs_, so it ends when a later call clears the cache.
const AtlasGlyph& Font::Glyph(char32_t cp, int pixelSize, bool bold, bool code) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  code = code && codeFace_;
  // The character takes the low 32 bits and the size starts at bit 32; at most 512, it stays well
  // below the style flags in bits 62 and 63.
  const uint64_t key = static_cast<uint64_t>(cp) | (static_cast<uint64_t>(pixelSize) << 32) |
                       (bold ? (1ull << 63) : 0ull) | (code ? (1ull << 62) : 0ull);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  AtlasGlyph g;
  if (face_) {
    void* chosen = FaceFor(cp, code);
    FT_Face face = AsFace(chosen);
    // FreeType keeps the size per face, so the last size set is remembered separately for the two.
    int& current = chosen == codeFace_ ? currentCodePixelSize_ : currentPixelSize_;
    if (current != pixelSize) {
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
      current = pixelSize;
    }
    if (FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0) {
      FT_GlyphSlot slot = face->glyph;
      if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Outline units are 1/64 pixel, and the strength is the total growth of both sides: 20
        // pixels give 20 * 0.035 * 2 * 64 = 89.6, rounded to 90.
        const auto strength = static_cast<FT_Pos>(std::lround(pixelSize * kBoldStrength * 2 * 64));
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
      }
      // Characters without ink, such as a space, have an empty bitmap and take no room in the
      // atlas.
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
        const int w = static_cast<int>(slot->bitmap.width), h = static_cast<int>(slot->bitmap.rows);
        int x = 0, y = 0;
        if (!atlas_.Allocate(w, h, x, y)) {
          // Full: grow, or at the largest size start over. Either way the atlas coordinates of quads built
          // earlier this frame are stale, so the canvas builds its frame again when it sees the reset.
          ++atlasResets_;
          bool placed = false;
          while (!placed && atlas_.Grow()) {
            for (auto& entry : glyphs_) {  // each side doubled: cells keep their pixels, not their coordinates
              AtlasGlyph& c = entry.second;
              c.u0 *= 0.5f, c.v0 *= 0.5f, c.u1 *= 0.5f, c.v1 *= 0.5f;
            }
            placed = atlas_.Allocate(w, h, x, y);
          }
          if (!placed) {
            atlas_.Clear();
            glyphs_.clear();
            // Too large even for the empty atlas: the glyph is cached without a picture.
            if (!atlas_.Allocate(w, h, x, y)) return glyphs_[key] = g;
          }
        }
        for (int row = 0; row < h; ++row) {
          // The pitch is the distance between bitmap rows and may exceed the width, so just w
          // bytes of a row are copied.
          std::memcpy(atlas_.row(y + row) + x, slot->bitmap.buffer + row * slot->bitmap.pitch, w);
        }
        atlas_.MarkDirty(y, y + h);
        // Read after the placement, since growing changes the size.
        const float inv = 1.f / atlas_.size();
        g.u0 = x * inv;
        g.v0 = y * inv;
        g.u1 = (x + w) * inv;
        g.v1 = (y + h) * inv;
        g.width = w;
        g.height = h;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.drawable = true;
      }
    }
  }
  // Glyphs that failed to load or render are cached as well, so they are not tried again on the
  // next call.
  return glyphs_[key] = g;
}
