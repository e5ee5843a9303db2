#pragma once
// Font: one FreeType face for every text of the game (Japanese and English), its metrics for layout and a
// glyph atlas for drawing. Layout needs only the metrics and works headless; glyphs are rasterised into the
// atlas at the pixel size they are drawn at, so text stays crisp at every canvas scale.
//
// The face: Settings::Get().fontFile when set, else fontconfig's answer for "Noto Sans CJK JP:lang=ja"
// (its file and face index). Without any font, texts lay out with a fixed advance and draw nothing.
// A second, monospaced face ("code" glyphs: transfer codes, where 0/O and 1/l must not look alike) shares
// the atlas; characters it lacks, and every character when no such face is installed, come from the main one.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct AtlasGlyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates; v0 is the bitmap's top row
  int width = 0, height = 0;             // bitmap pixels
  int left = 0, top = 0;                 // bitmap offset from the pen position (top is up)
  bool drawable = false;                 // false for blanks and glyphs that did not fit
};

// A single-channel coverage texture packed in shelves. It starts small and doubles (up to kMaxSize) when a
// glyph no longer fits, so its memory follows what is drawn.
class FontAtlas {
 public:
  static constexpr int kInitialSize = 512;
  static constexpr int kMaxSize = 2048;
  FontAtlas();
  // Reserves a w × h cell; false when the atlas is full at its present size.
  bool Allocate(int w, int h, int& x, int& y);
  // Doubles the side, keeping every cell where it is; false at kMaxSize.
  bool Grow();
  // Empty, at the initial size.
  void Clear();
  int size() const { return size_; }
  uint8_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * size_; }
  const uint8_t* pixels() const { return pixels_.data(); }
  // Rows changed since the last upload, [dirtyMin, dirtyMax); empty when dirtyMin >= dirtyMax.
  int dirtyMin = 0, dirtyMax = kInitialSize;
  void MarkDirty(int y0, int y1);

 private:
  std::vector<uint8_t> pixels_;
  int size_ = kInitialSize;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;

  // The game's font, loaded on first use (and again after the static resets or a changed font_file).
  static Font& Get();
  // The game's font if something has asked for it already, else nullptr (nothing is loaded).
  static Font* GetIfLoaded();
  // fontconfig's file and face index for the Japanese-capable sans face; empty when none is installed.
  static std::string Locate(int& faceIndex);
  // fontconfig's file for a monospaced face (DejaVu Sans Mono, else Noto Sans Mono); empty when none.
  static std::string LocateCode();
  // How often an atlas was cleared because it was full (the drawing then builds its frame again).
  static uint64_t atlasResets() { return atlasResets_; }

  bool Load(const std::string& path, int faceIndex);
  // The code face, after Load.
  bool LoadCode(const std::string& path);
  bool hasCodeFace() const { return codeFace_ != nullptr; }
  // No face, no cached metrics or glyphs, an empty atlas.
  void Unload();
  bool loaded() const { return face_ != nullptr; }
  const std::string& path() const { return path_; }

  // Metrics in ems: multiply by the font size. `code` picks the code face.
  float Advance(char32_t cp, bool bold, bool code = false);
  bool HasGlyph(char32_t cp) const;
  float ascender() const { return ascender_; }
  float descender() const { return descender_; }  // negative
  float lineHeight() const { return lineHeight_; }

  // The glyph at a pixel size, rasterised into the atlas on first use.
  const AtlasGlyph& Glyph(char32_t cp, int pixelSize, bool bold, bool code = false);
  FontAtlas& atlas() { return atlas_; }

 private:
  static inline uint64_t atlasResets_ = 0;
  void* library_ = nullptr;   // FT_Library
  void* face_ = nullptr;      // FT_Face
  void* codeFace_ = nullptr;  // FT_Face, or none
  // The face that draws cp: the code face when asked for and it has the glyph.
  void* FaceFor(char32_t cp, bool code) const;
  std::string path_;
  float ascender_ = 0.88f, descender_ = -0.12f, lineHeight_ = 1.2f;
  float asciiAdvance_[4][128];  // [bold + 2 * code]
  std::unordered_map<uint32_t, float> advances_;
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  int currentPixelSize_ = 0, currentCodePixelSize_ = 0;
  FontAtlas atlas_;
};
