#pragma once
// UiDrawList: the batched geometry of one canvas frame, built on the CPU (headless too) and handed to the GL
// renderer. Positions are render pixels, origin bottom-left. A batch breaks where the shader variant (shade,
// clipping) or the sprite changes; drawing order is kept.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"

class Sprite;

enum class UiShade : uint8_t {
  Sprite = 0,       // sprite texel × colour
  Glyph = 1,        // font atlas coverage × colour
  RoundRect = 2,    // signed-distance rounded rectangle × colour
  SpriteRound = 3,  // sprite texel × rounded rectangle × colour
};

// Clipping by the masks above an element: an axis-aligned pixel rectangle with rounded corners.
struct UiClip {
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
  float radius = 0;
  bool Contains(Vector2 p) const;
  // True when the clip cannot cut into the convex polygon of these points.
  bool Covers(const Vector2* points, int count) const;
  UiClip Intersect(const UiClip& o) const;
};

struct UiVertex {
  float x, y;       // render pixels
  float u, v;       // sprite or atlas coordinates
  uint8_t rgba[4];  // straight (not premultiplied) colour
  float lx, ly;     // position relative to the shape's centre, pixels (rounded rectangles)
  float hw, hh;     // half size of the shape, pixels
  float radius;     // corner radius, pixels
  float shade;      // UiShade
  float clip[4];    // x0 y0 x1 y1
  float clipRadius;
};

// Quads of one batch share the shader variant (their shade, and whether any mask clips them) and, for the
// shades that sample one, the sprite.
struct UiBatch {
  const Sprite* sprite = nullptr;  // nullptr: no sprite needed, or the plain white picture
  uint32_t firstIndex = 0, indexCount = 0;
  UiShade shade = UiShade::Sprite;
  bool clipped = false;  // false: no mask edge comes near any of its pixels
};

class UiDrawList {
 public:
  void Clear();
  // A quad given by its four corners (bottom-left, bottom-right, top-right, top-left) in pixels.
  struct Quad {
    Vector2 p[4];
    Vector2 uv0{0, 0}, uv1{1, 1};  // uv at bottom-left and top-right
    Color color;
    UiShade shade = UiShade::Sprite;
    Vector2 halfSize{0, 0};
    float radius = 0;
  };
  void AddQuad(const Quad& q, const Sprite* sprite, const UiClip& clip);

  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }
  size_t quadCount() const { return vertices_.size() / 4; }
  // Changes with every change to any list: a renderer that uploaded this value's geometry may draw it again.
  uint64_t generation() const { return generation_; }

 private:
  void Touch();
  uint64_t generation_ = 0;
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<UiBatch> batches_;
};
