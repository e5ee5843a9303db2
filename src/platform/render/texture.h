#pragma once
// Texture: an RGBA8 picture kept in memory; the GL renderer uploads it when first drawn and again after
// MarkChanged. Pixel rows run bottom to top (GL's order); LoadFromFile flips PNGs on reading.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture {
 public:
  Texture(int width, int height, Color fill = Color::White());
  // A PNG or JPEG; nullptr (and a logged error) when the file is missing or not a picture. Only the size is
  // read here; the pixels are decoded when first needed (a picture whose data then turns out broken is
  // logged and shows grey).
  static std::shared_ptr<Texture> LoadFromFile(const std::string& path);
  static std::shared_ptr<Texture> FromRGBA(int width, int height, std::vector<uint8_t> rgba);
  // Starts decoding the picture at `path` on a thread of its own; the first texture of that file to need its
  // pixels takes them from there (the first frame's picture, decoded while the window opens).
  static void DecodeAhead(const std::string& path);
  static std::shared_ptr<Texture> White();

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const {
    if (!file_.empty()) Decode();
    return pixels_;
  }
  void SetPixel(int x, int y, Color c);
  // Frees the decoded pixels of a picture read from a file (the GL renderer calls it once they are
  // uploaded); pixels() decodes the file again when asked. Pictures made or changed in memory keep theirs.
  void ReleasePixels() const;
  Color GetPixel(int x, int y) const;
  void MarkChanged() { ++version_; }

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  std::string name;

  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

 private:
  void Decode() const;
  int width_, height_;
  mutable std::vector<uint8_t> pixels_;
  mutable std::string file_;  // still to decode
  std::string source_;        // the file the pixels come from; empty once they are changed in memory
  uint64_t id_;
  uint64_t version_ = 1;
};
