#pragma once
// UiGlRenderer: draws a UiDrawList with OpenGL 3.3 core into the bound target (premultiplied-alpha
// blending, as the render passes are called). Each batch's shade (sprite, glyph, signed-distance rounded
// rectangle, or both) and whether a mask clips it pick one of eight compiled variants, made on first use;
// quads that no mask edge comes near skip the clip. The font atlas stays bound on its own texture unit.
#include <cstdint>
#include <memory>
#include <unordered_map>

class Sprite;
class UiDrawList;

class UiGlRenderer {
 public:
  // The renderer for the GL context that is current; made on first use and again for each new context.
  static UiGlRenderer& Get();
  void Render(const UiDrawList& list, int targetWidth, int targetHeight);
  // Whether `sprite` has a GL copy: drawn in the last 300 frames that drew anything (a closed screen's
  // pictures go, and upload again when shown).
  bool HasCopyOf(const Sprite* sprite) const { return textures_.count(sprite) != 0; }

 private:
  UiGlRenderer();
  bool Init();
  unsigned TextureFor(const Sprite* sprite);
  void UploadAtlas();
  void FreeUnusedTextures();
  struct Program {
    unsigned id = 0;
    bool built = false;
    int target = -1;
    uint64_t frame = 0;  // the last Render that set uTarget
  };
  Program& ProgramFor(int shade, bool clipped);
  bool ok_ = false;
  Program programs_[8];
  uint64_t frame_ = 0;
  int64_t lastFrameCount_ = -1;  // Time::frameCount() of the last Render
  int64_t drawnFrames_ = 0;      // frames in which anything was drawn
  unsigned atlas_ = 0, white_ = 0;
  int atlasSize_ = 0;  // the side of atlas_'s storage
  // Uploaded lists: a frame redrawn in parts draws each canvas's list once per part, and uploading into a
  // buffer that a part still draws from makes the driver wait for it.
  struct Geometry {
    unsigned vao = 0, vbo = 0, ebo = 0;
    size_t vboBytes = 0, eboBytes = 0;
    uint64_t generation = 0;  // of the list uploaded
    uint64_t used = 0;        // the last Render that drew it
  };
  static constexpr int kGeometries = 4;
  Geometry geometry_[kGeometries];
  Geometry& Upload(const UiDrawList& list);
  struct Tex {
    unsigned id = 0;
    uint64_t version = 0;
    int64_t lastDrawn = 0;  // drawnFrames_ when last drawn
  };
  std::unordered_map<const Sprite*, Tex> textures_;
};
