/*
 * Moves the keyboard focus between buttons and presses them. For a navigation key ProcessFrame
 * gathers the reachable buttons afresh by hit testing in the active canvases, chooses one by list
 * order or by position, and hands it to SetFocus, which scrolls it into view and draws the ring.
 * State keeps the focused button and its ring apart: a pointer press removes the ring but not the
 * focus, so the next key goes on from the same button. The hit tests rely on the canvases having
 * been laid out.
 */
#include "platform/ui/focus_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/static_reset.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/focus_ring.h"
#include "platform/ui/scroll_rect.h"

namespace {
struct State {
  Ref<Button> focus;
  Ref<GameObject> ring;
};
State& S() {
  static State s;
  return s;
}

// An object counts as within itself, and a null o gives false.
bool Within(const GameObject* o, const GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// What a click at the element's centre would reach.
bool ReachesAtCentre(GameObject& element, GameObject& target) {
  Vector2 p;
  if (!EventSystem::ScreenPoint(element, p)) return false;
  GameObject* top = EventSystem::Raycast(p);
  return top && Within(top, &target);
}

bool IsReachable(Button& b) {
  if (!b.IsInteractable()) return false;
  GameObject& g = *b.gameObject();
  // For a row the centre of the list is tested instead of its own, which may be scrolled out of
  // view and so take no hits.
  if (auto* scroll = g.GetComponentInParent<ScrollRect>()) return ReachesAtCentre(*scroll->gameObject(), *scroll->gameObject());
  return ReachesAtCentre(g, g);
}

// A parent comes before its children and children come in index order; Next and Previous step
// through exactly this order.
void Collect(GameObject* o, std::vector<Button*>& out) {
  if (!o->activeInHierarchy()) return;
  if (auto* b = o->GetComponent<Button>(); b && IsReachable(*b)) out.push_back(b);
  for (int i = 0; i < o->childCount(); ++i) Collect(o->GetChild(i), out);
}

Vector2 Centre(Button& b) {
  Vector2 p{0, 0};
  EventSystem::ScreenPoint(*b.gameObject(), p);
  return p;
}

// The nearest button in a direction: distance along it plus twice the distance across it.
Button* Nearest(Button& from, const std::vector<Button*>& all, Vector2 dir) {
  // With dir {1, 0}, a button at offset (100, 30) scores 100 + 2 * 30 = 160 and loses to one at
  // (150, 0), which scores 150. On equal scores the earlier in the list stays.
  const Vector2 a = Centre(from);
  Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Button* b : all) {
    if (b == &from) continue;
    const Vector2 d = Centre(*b) - a;
    const float along = d.x * dir.x + d.y * dir.y;
    // Skips buttons that lie behind or level with the start, with one pixel of slack. If none is
    // left the result is nullptr and the caller steps instead.
    if (along <= 1) continue;
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  return best;
}

void HideRing() {
  if (GameObject* r = S().ring.Get()) GameObject::Destroy(r);
  S().ring.Reset();
}

void ShowRing(Button& b) {
  // The old ring goes first, so there is one ring at most.
  HideRing();
  GameObject* r = GameObject::CreateUI("FocusRing", b.gameObject());
  r->rectTransform()->Stretch();
  // The ring's rect reaches 12 units beyond the button; the frame is 8 thick by default, which
  // leaves a gap of 4.
  r->rectTransform()->SetOffsetMin({-12, -12});
  r->rectTransform()->SetOffsetMax({12, 12});
  auto* ring = r->AddComponent<FocusRing>();
  ring->raycastTarget = false;
  ring->color = Color::FromHex(0xffd34d);
  S().ring = r;
}
}  // namespace

void FocusManager::Reset() {
  S() = State{};
}

namespace {
const StaticReset reset(Layer::Ui, &FocusManager::Reset);
}  // namespace

Button* FocusManager::focused() {
  return S().focus.Get();
}

// Passing nullptr clears both the focus and the ring.
void FocusManager::SetFocus(Button* b) {
  S().focus = b;
  if (!b) {
    HideRing();
    return;
  }
  if (auto* scroll = b->gameObject()->GetComponentInParent<ScrollRect>(); scroll && b->gameObject()->rectTransform())
    scroll->ScrollIntoView(*b->gameObject()->rectTransform());
  ShowRing(*b);
}

std::vector<Button*> FocusManager::Reachable() {
  std::vector<Button*> out;
  for (Canvas* c : Canvas::all())
    if (c->isActiveAndEnabled()) Collect(c->gameObject(), out);
  return out;
}

void FocusManager::ProcessFrame() {
  if (Input::GetPointerDown()) HideRing();
  const NavKey key = Input::navKey();
  // Keys belong to a field while it is being edited.
  if (key == NavKey::None || EventSystem::focused()) return;
  // Built anew for the key, since screens may have opened or closed since the last one.
  const std::vector<Button*> all = Reachable();
  Button* current = focused();
  // A focused button that has been covered or disabled counts as no focus, so the key starts over
  // in what is reachable now.
  if (current && std::find(all.begin(), all.end(), current) == all.end()) current = nullptr;
  if (all.empty()) {
    SetFocus(nullptr);
    return;
  }
  if (!current) {
    // The first key shows where the focus is; Enter presses the first button (a message's OK) at once.
    SetFocus(key == NavKey::Previous ? all.back() : all.front());
    // The click comes after the focus is set, because it may change the screen.
    if (key == NavKey::Activate) all.front()->Click();
    return;
  }
  const auto at = std::find(all.begin(), all.end(), current) - all.begin();
  // Adding the size keeps a step back from the first button in range: with 5 buttons, (0 - 1 + 5)
  // % 5 = 4, the last one.
  const auto step = [&](int by) { return all[(at + by + all.size()) % all.size()]; };
  Button* next = current;
  switch (key) {
    case NavKey::Activate:
      // A pointer press may have hidden the ring, so it is shown again. The return skips SetFocus
      // below, which would override a focus set by the click.
      ShowRing(*current);
      current->Click();
      return;
    case NavKey::Next: next = step(1); break;
    case NavKey::Previous: next = step(-1); break;
    // Up is positive y, as render pixels have their origin at the bottom left.
    case NavKey::Up: next = Nearest(*current, all, {0, 1}); if (!next) next = step(-1); break;
    case NavKey::Down: next = Nearest(*current, all, {0, -1}); if (!next) next = step(1); break;
    case NavKey::Left: next = Nearest(*current, all, {-1, 0}); if (!next) next = step(-1); break;
    case NavKey::Right: next = Nearest(*current, all, {1, 0}); if (!next) next = step(1); break;
    case NavKey::None: break;
  }
  SetFocus(next);
}
