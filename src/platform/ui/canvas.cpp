/*
 * Turns a tree of UI objects into batched quads and finds the object under a point. A canvas joins
 * the shared registry and the render passes in Awake and leaves them through Unregister. In a
 * frame, Prepare sets the previous quads aside, runs Layout and PaintNode through BuildDrawList
 * and feeds the result to the frame key; AddDamage then compares old and new quads, and Draw
 * renders the list. Raycast reads the rects and matrices stored by the last Layout, so a layout
 * has to come first.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/mask.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_gl_renderer.h"
#include "platform/ui/vertical_layout_group.h"

namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

glm::mat3 Translate(Vector2 t) {
  glm::mat3 m(1.f);
  // glm matrices are indexed by column, so m[2] is the translation.
  m[2] = Vector3(t, 1);
  return m;
}

// Rotation about z and scale, the parts of a 3D transform that a flat canvas keeps.
glm::mat3 RotateScale(const Quaternion& q, Vector3 s) {
  const float angle = EulerFromQuaternion(q).z * Mathf::Deg2Rad;
  const float c = std::cos(angle), si = std::sin(angle);
  glm::mat3 m(1.f);
  // The columns are the images of the x and y axes: a quarter turn with scale (2, 1) sends x to
  // (0, 2) and y to (-1, 0).
  m[0] = Vector3(c * s.x, si * s.x, 0);
  m[1] = Vector3(-si * s.y, c * s.y, 0);
  return m;
}

// Rects are kept in the object's own space with the pivot at the origin, and the matrix carries
// that space to canvas units. In a 1080 × 1920 parent with pivot 0.5 (min -540, -960), a child
// anchored 0 to 1 with sizeDelta (-40, -40), pivot 0.5 and no offset gets size 1040 × 1880, pivot
// position (0, 0) and the rect {-520, -940, 1040, 1880}.
void LayoutNode(GameObject* go, const Rect& parent, const glm::mat3& parentMatrix) {
  RectTransform* rt = go->rectTransform();
  if (!rt) return;  // a plain object under a canvas ends the UI tree there
  // Arrange comes before this object's size is computed and its children are visited, so what it
  // changes on them takes effect in the same pass.
  if (auto* vlg = go->GetComponent<VerticalLayoutGroup>()) vlg->Arrange(*rt);
  const Vector2 pmin{parent.x, parent.y}, psize{parent.width, parent.height};
  const Vector2 a0 = pmin + rt->anchorMin * psize, a1 = pmin + rt->anchorMax * psize;
  const Vector2 size = (a1 - a0) + rt->sizeDelta;
  const Vector2 pivotPos =
      a0 + (a1 - a0) * rt->pivot + rt->anchoredPosition + Vector2(rt->localPosition.x, rt->localPosition.y);
  const Rect own{-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  rt->SetLayoutRect(own);
  const glm::mat3 m = parentMatrix * Translate(pivotPos) * RotateScale(rt->localRotation, rt->localScale);
  rt->SetCanvasMatrix(m);
  for (int i = 0; i < go->childCount(); ++i) LayoutNode(go->GetChild(i), own, m);
}

// The pixel-space bounding box of a rect, as a clip.
UiClip ClipOf(const glm::mat3& toPixels, const Rect& r, float radiusPixels) {
  // The box starts inside out so that the first corner replaces all four sides. A rotated rect
  // gets its upright bounding box: a 100-pixel square turned by 45° clips to about 141 pixels a
  // side.
  UiClip c{1e9f, 1e9f, -1e9f, -1e9f, radiusPixels};
  for (Vector2 p : {Vector2{r.x, r.y}, Vector2{r.xMax(), r.y}, Vector2{r.x, r.yMax()}, Vector2{r.xMax(), r.yMax()}}) {
    const Vector3 q = toPixels * Vector3(p, 1);
    c.x0 = std::min(c.x0, q.x);
    c.y0 = std::min(c.y0, q.y);
    c.x1 = std::max(c.x1, q.x);
    c.y1 = std::max(c.y1, q.y);
  }
  return c;
}

// The length of the x axis after the transform; rotation does not alter it, and a different y
// scale is ignored.
float AxisScale(const glm::mat3& m) {
  return std::sqrt(m[0].x * m[0].x + m[0].y * m[0].y);
}

void PaintNode(GameObject* go, float scale, float alpha, const UiClip& clip, UiDrawList& out) {
  // Checking the object's own flag is enough, because the recursion never gets below an inactive
  // parent and BuildDrawList checks the canvas's ancestors.
  if (!go->activeSelf()) return;
  RectTransform* rt = go->rectTransform();
  if (!rt) return;
  // `alpha` is passed by value, so a group affects its own subtree and not its siblings: 0.5
  // inside 0.5 paints at 0.25.
  if (auto* group = go->GetComponent<CanvasGroup>(); group && group->enabled()) alpha *= group->alpha;
  if (alpha <= 0.f) return;  // nothing below is visible
  UiPaint paint;
  paint.list = &out;
  paint.toPixels = glm::mat3(scale) * rt->canvasMatrix();
  // glm::mat3(scale) puts the scale on all three diagonal entries; the last must return to 1 for
  // points to keep a homogeneous coordinate of 1.
  paint.toPixels[2].z = 1;
  paint.pixelsPerUnit = scale * AxisScale(rt->canvasMatrix());
  paint.alpha = alpha;
  paint.clip = clip;
  paint.axisAligned = std::abs(rt->canvasMatrix()[0].y) < 1e-6f && std::abs(rt->canvasMatrix()[1].x) < 1e-6f;
  Mask* mask = go->GetComponent<Mask>();
  if (mask && !mask->enabled()) mask = nullptr;
  // A mask with its graphic hidden still clips its children below.
  if (!mask || mask->showMaskGraphic) {
    for (auto& c : go->components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->enabled()) g->Populate(paint);
    }
  }
  UiClip inner = clip;
  // Only children get the narrowed clip; the mask's own graphics were painted with the outer one.
  // The corner radius is converted from canvas units to pixels to match the clip's box.
  if (mask) inner = clip.Intersect(ClipOf(paint.toPixels, rt->rect(), mask->cornerRadius * paint.pixelsPerUnit));
  if (inner.x0 >= inner.x1 || inner.y0 >= inner.y1) return;  // clipped away
  for (int i = 0; i < go->childCount(); ++i) PaintNode(go->GetChild(i), scale, alpha, inner, out);
}

bool InsideLocal(const RectTransform& rt, Vector2 canvasPoint, Vector2& local) {
  const glm::mat3 inv = glm::inverse(rt.canvasMatrix());
  const Vector3 l = inv * Vector3(canvasPoint, 1);
  local = {l.x, l.y};
  return rt.rect().Contains(local);
}

bool InsideRounded(const Rect& r, Vector2 p, float radius) {
  UiClip c{r.x, r.y, r.xMax(), r.yMax(), radius};
  return c.Contains(p);
}

// Visits nodes in drawing order and lets each later hit overwrite `hit`, so the one painted last
// wins. Children are tried even when the point is outside their parent's rect, unless an enabled
// mask cuts them off.
void RaycastNode(GameObject* go, Vector2 p, GameObject*& hit) {
  if (!go->activeSelf()) return;
  RectTransform* rt = go->rectTransform();
  if (!rt || !rt->laidOut()) return;
  if (auto* group = go->GetComponent<CanvasGroup>(); group && group->enabled() && !group->blocksRaycasts) return;
  Vector2 local;
  const bool inside = InsideLocal(*rt, p, local);
  if (inside) {
    for (auto& c : go->components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->enabled() && g->raycastTarget && g->HitsLocal(local)) {
        hit = go;
        break;
      }
    }
  }
  if (auto* mask = go->GetComponent<Mask>(); mask && mask->enabled()) {
    if (!inside || !InsideRounded(rt->rect(), local, mask->cornerRadius)) return;
  }
  for (int i = 0; i < go->childCount(); ++i) RaycastNode(go->GetChild(i), p, hit);
}
}  // namespace

std::vector<Canvas*> Canvas::all() {
  std::vector<Canvas*> out = Registry();
  // The stable sort keeps canvases of equal sortingOrder in the order they registered.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

float Canvas::scaleFactor() const {
  auto* scaler = GetComponent<CanvasScaler>();
  const float s = scaler && scaler->enabled() ? scaler->scaleFactor() : 1.f;
  // A scale of zero or less becomes 1, since size() and ScreenToCanvas divide by this value.
  return s > 0 ? s : 1.f;
}

Vector2 Canvas::size() const {
  // A 540 × 960 render target at scale factor 0.5 gives a canvas of 1080 × 1920 units.
  return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

void Canvas::Layout() {
  RectTransform* rt = rectTransform();
  PONDREL_ASSERT(rt, "Canvas needs a UI object: create it with GameObject::CreateUI.");
  const Vector2 s = size();
  const Rect own{-rt->pivot.x * s.x, -rt->pivot.y * s.y, s.x, s.y};
  rt->SetLayoutRect(own);
  // Moving the pivot to pivot × size puts the rect's bottom-left corner at (0, 0), whatever the
  // pivot is.
  const glm::mat3 m = Translate(rt->pivot * s);
  rt->SetCanvasMatrix(m);
  for (int i = 0; i < gameObject()->childCount(); ++i) LayoutNode(gameObject()->GetChild(i), own, m);
}

void Canvas::BuildDrawList(UiDrawList& out) {
  out.Clear();
  // Layout runs before the active check, so a hidden canvas is still placed, while its cleared
  // list draws nothing.
  Layout();
  if (!gameObject()->activeInHierarchy()) return;
  PaintNode(gameObject(), scaleFactor(), 1.f, UiClip{}, out);
}

GameObject* Canvas::Raycast(Vector2 renderPixels) const {
  if (!gameObject()->activeInHierarchy()) return nullptr;
  GameObject* hit = nullptr;
  RaycastNode(gameObject(), ScreenToCanvas(renderPixels), hit);
  return hit;
}

void Canvas::Prepare(int /*targetWidth*/, int /*targetHeight*/, FrameKey& key) {
  // The previous frame's data has to be set aside before BuildDrawList overwrites the list. The
  // swap reuses the old buffer, which StatesOf clears.
  lastVertices_ = drawList_.vertices();
  std::swap(lastStates_, states_);
  lastAtlasResets_ = atlasResets_;
  // The font atlas may fill up while glyphs are added; the renderer then asks for one more build.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A reset during the build leaves earlier quads pointing at old texels, so the list is built
    // again; two attempts bound the work if glyphs overflow the atlas each time.
    const uint64_t atlasResets = Font::atlasResets();
    BuildDrawList(drawList_);
    if (Font::atlasResets() == atlasResets) break;
  }
  preparedFrame_ = Time::frameCount();
  StatesOf(drawList_, states_);
  atlasResets_ = Font::atlasResets();
  key.Add(Font::atlasResets());
  if (Font* font = Font::GetIfLoaded(); font && font->atlas().dirtyMin < font->atlas().dirtyMax) {
    key.AddUnique();  // new glyphs to upload
  }
  key.Add(drawList_.vertices().size());
  key.AddBytes(drawList_.vertices().data(), drawList_.vertices().size() * sizeof(UiVertex));
  key.AddBytes(drawList_.indices().data(), drawList_.indices().size() * sizeof(uint32_t));
  for (const UiBatch& b : drawList_.batches()) {
    key.Add(b.sprite);
    // The version reveals a sprite whose content changed while its address stayed the same.
    key.Add(b.sprite ? b.sprite->version() : 0);
    key.Add(b.firstIndex);
    key.Add(b.indexCount);
    key.Add(b.shade);
    key.Add(b.clipped);
  }
}

void Canvas::StatesOf(const UiDrawList& list, std::vector<QuadState>& out) {
  out.clear();
  for (const UiBatch& b : list.batches()) {
    const QuadState st{b.sprite, b.sprite ? b.sprite->version() : 0, static_cast<uint8_t>(b.shade), b.clipped};
    // A quad has six indices, so a batch of 18 adds three equal states. Entry q then describes
    // vertices 4q to 4q + 3, which AddDamage relies on.
    out.insert(out.end(), b.indexCount / 6, st);
  }
}

void Canvas::AddDamage(DamageRegion& damage) {
  const std::vector<UiVertex>& now = drawList_.vertices();
  // A new atlas moves every glyph's texels.
  if (atlasResets_ != lastAtlasResets_ || states_.size() * 4 != now.size() ||
      lastStates_.size() * 4 != lastVertices_.size()) {
    damage.AddAll();
    return;
  }
  auto same = [&](size_t a, size_t b) {
    return lastStates_[a] == states_[b] && std::memcmp(&lastVertices_[a * 4], &now[b * 4], 4 * sizeof(UiVertex)) == 0;
  };
  auto box = [](const std::vector<UiVertex>& v, size_t q) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = q * 4; i < q * 4 + 4; ++i) {
      x0 = std::min(x0, v[i].x);
      y0 = std::min(y0, v[i].y);
      x1 = std::max(x1, v[i].x);
      y1 = std::max(y1, v[i].y);
    }
    // Rounded outward with one more pixel on each side: x from 10.2 to 20.5 becomes 9 to 22.
    return PixelRect{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                     static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
  };
  const size_t was = lastStates_.size(), is = states_.size();
  // Equal quads are skipped from both ends, and the limits keep the two runs from overlapping. If
  // A B C D becomes A B X C D, head and tail are both 2 and only X's box is damaged.
  size_t head = 0, tail = 0;
  while (head < was && head < is && same(head, head)) ++head;
  while (tail < was - head && tail < is - head && same(was - 1 - tail, is - 1 - tail)) ++tail;
  // Quads in between: one by one when as many came as went, else all of them on both sides.
  const bool pairwise = was == is;
  for (size_t q = head; q < was - tail; ++q) {
    if (pairwise && same(q, q)) continue;
    damage.Add(box(lastVertices_, q));
    // A changed quad damages both where it was and where it is now, so its old pixels are
    // repainted too.
    if (pairwise) damage.Add(box(now, q));
  }
  if (!pairwise) {
    for (size_t q = head; q < is - tail; ++q) damage.Add(box(now, q));
  }
}

void Canvas::Draw(int targetWidth, int targetHeight) {
  // A frame redrawn in parts draws the same list once per part.
  if (preparedFrame_ != Time::frameCount()) {
    // Without a Prepare this frame the list would be stale; the key is needed only for the call
    // and is dropped.
    FrameKey unused;
    Prepare(targetWidth, targetHeight, unused);
  }
  UiGlRenderer::Get().Render(drawList_, targetWidth, targetHeight);
}

void Canvas::Awake() {
  Registry().push_back(this);
  RenderPasses::Add(this);
  registered_ = true;
  EventSystem::InstallClickHandler();
}

void Canvas::Update() {
  EventSystem::ProcessFrame();
}

Canvas::~Canvas() {
  Unregister();
}

void Canvas::OnDestroy() {
  Unregister();
}

void Canvas::Unregister() {
  // OnDestroy and the destructor both come here; the flag makes the second call do nothing, as for
  // a canvas that never woke.
  if (!registered_) return;
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  RenderPasses::Remove(this);
  registered_ = false;
}
