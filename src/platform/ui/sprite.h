#pragma once
// Sprite: a picture for images, from a PNG under Application::resourcesPath() or made in memory. Its size
// is known without GL (the PNG header), so layout and SetNativeSize work headless; the pixels load when the
// renderer first needs them. Sprites live for the whole run, so draw lists may point at them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

class Sprite {
 public:
  // A packaged picture by its path relative to the resources folder ("ui/panel.png"); loaded once. Returns
  // nullptr (and logs an error) when the file is missing or not a picture.
  static Sprite* Load(const std::string& relativePath);
  // A picture from straight-alpha RGBA bytes (width × height × 4).
  static Sprite* Create(const std::string& name, int width, int height, std::vector<uint8_t> rgba);

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Nine-slice borders in sprite pixels: left, bottom, right, top.
  Vector4 border{0, 0, 0, 0};
  // Straight-alpha RGBA rows, top row first (loads the file on first use).
  const std::vector<uint8_t>& pixels() const;
  // Changes when the pixels change, so the renderer uploads them again.
  uint64_t version() const { return version_; }
  void SetPixels(std::vector<uint8_t> rgba);
  // Frees the decoded pixels of a packaged picture (the renderer calls it once they are uploaded); pixels()
  // decodes the file again when asked. Pictures made in memory keep theirs.
  void ReleasePixels() const;

 private:
  std::string name_, file_;
  int width_ = 0, height_ = 0;
  mutable std::vector<uint8_t> pixels_;
  mutable bool loaded_ = false;
  uint64_t version_ = 1;
};
