#pragma once
// Canvas: the root of a tree of UI objects (objects with a RectTransform). It lays the tree out, builds the
// batched geometry for drawing and answers hit tests; drawing runs as a render pass after the 3D scene.
//
// Coordinates: canvas units with the origin at the bottom-left of the screen. The canvas covers the whole
// render target; a CanvasScaler on the same object sets how many render pixels a unit is (none: 1 pixel).
//
// Layout of a child inside its parent's rect P (Unity's rules):
//   anchor corners   A0 = P.min + anchorMin × P.size,  A1 = P.min + anchorMax × P.size
//   size             (A1 − A0) + sizeDelta
//   pivot position   A0 + (A1 − A0) × pivot + anchoredPosition + localPosition.xy
//   then localRotation (about z) and localScale about the pivot.
// Drawing and hit testing go depth first in sibling order: later siblings are drawn over earlier ones and
// win hit tests. Inactive objects, disabled graphics and groups with blocksRaycasts off take no hits.
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/render/render_pass.h"
#include "platform/ui/draw_list.h"

class GameObject;
class Graphic;

class Canvas : public Component, public RenderPass {
 public:
  ~Canvas() override;
  // Canvases with a higher order draw over and take hits before lower ones.
  int sortingOrder = 0;

  // Every live canvas, lowest sortingOrder first (the drawing order).
  static std::vector<Canvas*> all();

  float scaleFactor() const;  // render pixels per canvas unit
  Vector2 size() const;       // canvas units
  Vector2 ScreenToCanvas(Vector2 renderPixels) const { return renderPixels / scaleFactor(); }
  Vector2 CanvasToScreen(Vector2 canvasUnits) const { return canvasUnits * scaleFactor(); }

  // Lays the whole tree out now (inactive objects too, so a panel is placed before it is shown).
  void Layout();
  // Lays out and fills `out` for a target of the render size.
  void BuildDrawList(UiDrawList& out);
  // The top-most object whose graphic takes a hit at a point in render pixels, or nullptr.
  GameObject* Raycast(Vector2 renderPixels) const;

  // Builds the frame's draw list and describes it for the renderer's unchanged-frame check.
  void Prepare(int targetWidth, int targetHeight, FrameKey& key) override;
  // The quads that differ from the last frame's, by their pixel boxes.
  void AddDamage(DamageRegion& damage) override;
  void Draw(int targetWidth, int targetHeight) override;
  int order() const override { return 1000 + sortingOrder; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Unregister();
  // What one quad is drawn with besides its vertices.
  struct QuadState {
    const void* sprite;
    uint64_t spriteVersion;
    uint8_t shade;
    bool clipped;
    bool operator==(const QuadState&) const = default;
  };
  static void StatesOf(const UiDrawList& list, std::vector<QuadState>& out);
  UiDrawList drawList_;
  std::vector<UiVertex> lastVertices_;  // the last frame's quads, to find what changed
  std::vector<QuadState> lastStates_, states_;
  uint64_t atlasResets_ = 0, lastAtlasResets_ = 0;
  // The frame whose Prepare drawList_ holds: the renderer prepares every frame, a bare Draw prepares itself.
  int64_t preparedFrame_ = -1;
  bool registered_ = false;
};
