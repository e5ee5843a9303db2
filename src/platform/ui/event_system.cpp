/*
 * Turns one frame's pointer, wheel and typing state into calls on PointerHandler components, and
 * finds elements by path for scripted clicks. ProcessFrame lays out the canvases first, so that
 * hit tests see current rects, then handles press, drag, release, wheel, typing and keyboard focus
 * in that order. Raycast picks the object under the pointer and FindHandler climbs from it to the
 * component that reacts; State carries the press and the drag from frame to frame. Click goes the
 * other way: it turns a path into a point and feeds it to Input, so the tap comes back through
 * ProcessFrame.
 */
#include "platform/ui/event_system.h"

#include <algorithm>

#include "core/static_reset.h"
#include "platform/device/input_script.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus_manager.h"
#include "platform/ui/input_field.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/scroll_rect.h"

namespace {
// press and drag are separate because one touch can start both: on a button in a scroll view, the
// travel decides later which of them gets it.
struct State {
  int64_t lastFrame = -1;
  Ref<Component> press, drag;
  Vector2 pressPosition{0, 0};
  bool dragging = false;
  Ref<InputField> focus;
};
State& S() {
  static State s;
  return s;
}

// Climbs from the hit object towards the root and returns the first enabled handler that pred
// accepts. The canvas object's own components are still tried, because the loop breaks after them.
template <class Pred>
Component* FindHandler(GameObject* from, Pred pred) {
  for (GameObject* o = from; o; o = o->parent()) {
    for (auto& c : o->components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && c->enabled() && pred(*h)) return c.get();
    }
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

PointerHandler* H(const Ref<Component>& r) {
  return dynamic_cast<PointerHandler*>(r.Get());
}
}  // namespace

void EventSystem::Reset() {
  S() = State{};
}

namespace {
const StaticReset reset(Layer::Ui, &EventSystem::Reset);
}  // namespace

float EventSystem::dragThreshold() {
  // Two percent of the shorter side: 1920 x 1080 gives 21.6 pixels.
  return 0.02f * static_cast<float>(std::min(Screen::width(), Screen::height()));
}

GameObject* EventSystem::Raycast(Vector2 p) {
  auto canvases = Canvas::all();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (!(*it)->isActiveAndEnabled()) continue;
    if (GameObject* hit = (*it)->Raycast(p)) return hit;
  }
  return nullptr;
}

bool EventSystem::IsPointerOverUI() {
  // This may be asked before ProcessFrame has laid out the frame, so the rects are brought up to
  // date here.
  for (Canvas* c : Canvas::all()) c->Layout();
  return Raycast(Input::pointerPosition()) != nullptr;
}

InputField* EventSystem::focused() {
  return S().focus.Get();
}

// The new field is stored before the old one is deactivated, so code run by the deactivation
// already sees the new one in focused(). Setting the same field again deactivates nothing.
void EventSystem::SetFocus(InputField* field) {
  State& s = S();
  InputField* old = s.focus.Get();
  s.focus = field;
  if (old && old != field) old->DeactivateInputField();
}

void EventSystem::ProcessFrame() {
  State& s = S();
  // Later calls in the same frame do nothing; lastFrame starts at -1 so that frame 0 is processed
  // too.
  if (s.lastFrame == Time::frameCount()) return;
  s.lastFrame = Time::frameCount();
  for (Canvas* c : Canvas::all()) c->Layout();

  const Vector2 pos = Input::pointerPosition();
  // Until a new press replaces it, the event carries the stored press position, so drag and
  // release handlers know where the gesture began.
  PointerEvent e{pos, s.pressPosition};
  if (Input::GetPointerDown()) {
    s.pressPosition = pos;
    e.pressPosition = pos;
    s.dragging = false;
    GameObject* hit = Raycast(pos);
    s.press = hit ? FindHandler(hit, [](PointerHandler& h) { return h.HandlesPress(); }) : nullptr;
    s.drag = hit ? FindHandler(hit, [](PointerHandler& h) { return h.HandlesDrag(); }) : nullptr;
    // A press anywhere but on the focused field ends its edit.
    if (InputField* f = s.focus.Get(); f && s.press.Get() != f) f->DeactivateInputField();
    // Both targets hear of the press now, as it is not yet known whether it ends as a click or a
    // drag.
    if (auto* h = H(s.press)) h->OnPointerDown(e);
    if (auto* h = H(s.drag)) h->OnPointerDown(e);
  }
  // Travel must exceed the threshold, not just equal it. From then on the gesture belongs to the
  // drag: the press is cancelled and dropped, so the release cannot click the button.
  if (Input::GetPointer() && H(s.drag) && !s.dragging && glm::length(pos - s.pressPosition) > dragThreshold()) {
    s.dragging = true;
    if (auto* h = H(s.press)) h->OnPointerCancel();
    s.press.Reset();
    H(s.drag)->OnBeginDrag(e);
  }
  // Not an else branch: the frame that begins the drag also sends its first OnDrag.
  if (s.dragging && Input::GetPointer()) {
    if (auto* h = H(s.drag)) h->OnDrag(e);
  }
  if (Input::GetPointerUp()) {
    if (s.dragging) {
      if (auto* h = H(s.drag)) {
        // Delivers the movement up to the release point before the drag ends.
        h->OnDrag(e);
        h->OnEndDrag(e);
      }
    } else if (auto* h = H(s.press)) {
      // OnPointerUp runs handler code that may change the UI, so the handle is copied first, and
      // the hit test after it looks at the screen anew.
      Ref<Component> pressed = s.press;
      h->OnPointerUp(e);
      // A click needs the release over the same handler that took the press.
      GameObject* hit = Raycast(pos);
      Component* under = hit ? FindHandler(hit, [](PointerHandler& x) { return x.HandlesPress(); }) : nullptr;
      if (pressed && under == pressed.Get()) H(pressed)->OnPointerClick(e);
    }
    s.press.Reset();
    s.drag.Reset();
    s.dragging = false;
  }
  // The wheel needs no press, so it looks up its target by itself, with the same test as a drag.
  if (Input::scrollDelta() != 0) {
    GameObject* hit = Raycast(pos);
    if (Component* c = hit ? FindHandler(hit, [](PointerHandler& h) { return h.HandlesDrag(); }) : nullptr) {
      dynamic_cast<PointerHandler*>(c)->OnScroll(Input::scrollDelta());
    }
  }
  // The focus is read again here because a press handled above may have moved it; typing of this
  // frame then reaches the new field.
  if (InputField* f = s.focus.Get()) f->ProcessTyping(Input::inputString(), Input::compositionString());
  FocusManager::ProcessFrame();
}

GameObject* EventSystem::FindElement(const std::string& path) {
  std::string p = path;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (GameObject* g = GameObject::Find(p)) return g;
    for (Canvas* c : Canvas::all()) {
      if (!c->gameObject()->activeInHierarchy()) continue;
      if (GameObject* g = c->gameObject()->FindChild(p); g && g->activeInHierarchy()) return g;
    }
    // "UI/menu/shop" names the element by its place in the UI.
    if (p.rfind("UI/", 0) != 0) break;
    p = p.substr(3);
  }
  // The fallback gets the path as it was given, with any "UI/" still in front.
  return FindElementBySuffix(path);
}

namespace {
// The last active element, in drawing order, whose path ends with `suffix` at a name boundary.
GameObject* LastWithSuffix(GameObject* o, const std::string& suffix) {
  // An inactive object rules out its whole subtree. Children are searched last to first and before
  // their parent, so what is drawn later wins.
  if (!o->activeInHierarchy()) return nullptr;
  for (int i = o->childCount() - 1; i >= 0; --i) {
    if (GameObject* hit = LastWithSuffix(o->GetChild(i), suffix)) return hit;
  }
  const std::string path = o->Path();
  if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return nullptr;
  }
  // For "menu/btnOK" the suffix "btnOK" follows a '/' and matches, while "OK" follows an 'n' and
  // does not. Equal lengths are tested first, as there is no character before the suffix then.
  const bool boundary = path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
  return boundary ? o : nullptr;
}
}  // namespace

GameObject* EventSystem::FindElementBySuffix(const std::string& suffix) {
  if (suffix.empty()) return nullptr;
  auto canvases = Canvas::all();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (GameObject* hit = LastWithSuffix((*it)->gameObject(), suffix)) return hit;
  }
  return nullptr;
}

// Leaves out untouched when it returns false.
bool EventSystem::ScreenPoint(const GameObject& element, Vector2& out) {
  Canvas* canvas = element.GetComponentInParent<Canvas>();
  RectTransform* rt = element.rectTransform();
  if (!canvas || !rt || !element.activeInHierarchy()) return false;
  canvas->Layout();
  out = canvas->CanvasToScreen(rt->canvasCenter());
  return true;
}

bool EventSystem::Click(const std::string& path) {
  GameObject* g = FindElement(path);
  Vector2 p;
  if (!g || !ScreenPoint(*g, p)) return false;
  // A row of a list is scrolled into view first, as a player would scroll to it.
  if (auto* scroll = g->GetComponentInParent<ScrollRect>(); scroll && g->rectTransform()) {
    // Scrolling moves the element, so its point is worked out again.
    scroll->ScrollIntoView(*g->rectTransform());
    if (!ScreenPoint(*g, p)) return false;
  }
  // The tap goes ahead when the top object is the element itself, one of its descendants or one of
  // its ancestors; anything else counts as covering it.
  GameObject* top = Raycast(p);
  bool over = false;
  for (GameObject* o = top; o; o = o->parent()) over = over || o == g;
  for (GameObject* o = g->parent(); o && top; o = o->parent()) over = over || o == top;  // a label on a button
  if (!over) {
    Debug::LogWarning(
        "click " + path +
        (top ? ": covered by " + top->Path() : ": nothing takes hits at its centre (clipped by a mask or off screen)"));
  }
  // Both halves are fed at once; ProcessFrame handles the press before the release, so one frame
  // can complete the click.
  Input::PointerDown(p);
  Input::PointerUp(p);
  return true;
}

void EventSystem::InstallClickHandler() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InputScript::SetClickHandler([](const std::string& path) { return Click(path); });
}
