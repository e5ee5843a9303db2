#pragma once
// UiGlRenderer: draws a UiDrawList with OpenGL 3.3 core into the bound target (premultiplied-alpha
// blending, as the render passes are called). One shader covers sprites, glyphs and signed-distance rounded
// rectangles, with the masks' clip done per fragment, so the only state change between batches is the
// sprite texture. The font atlas stays bound on its own texture unit.
#include <cstdint>
#include <memory>
#include <unordered_map>

class Sprite;
class UiDrawList;

class UiGlRenderer {
 public:
  // The renderer for the GL context that is current; made on first use and kept for the run.
  static UiGlRenderer& Shared();
  void Render(const UiDrawList& list, int targetWidth, int targetHeight);

 private:
  UiGlRenderer();
  bool Init();
  unsigned TextureFor(const Sprite* sprite);
  void UploadAtlas();
  bool ok_ = false;
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, atlas_ = 0, white_ = 0;
  int uTarget_ = -1;
  size_t vboBytes_ = 0, eboBytes_ = 0;
  struct Tex {
    unsigned id = 0;
    uint64_t version = 0;
  };
  std::unordered_map<const Sprite*, Tex> textures_;
};
