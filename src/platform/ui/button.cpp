/*
 * Turns pointer events into calls of the press, release and click listeners, and tints the target
 * graphic to match. pressed_ carries the state from OnPointerDown to OnPointerUp and LateUpdate.
 */
#include "platform/ui/button.h"

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

bool Button::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  // The walk starts at the button's own object, so a CanvasGroup there counts too.
  for (const GameObject* o = gameObject(); o; o = o->parent()) {
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
  }
  return true;
}

void Button::Run(const std::vector<Listener>& listeners) {
  // A listener may add or remove listeners (or destroy the button); run a copy.
  const std::vector<Listener> copy = listeners;
  for (const auto& fn : copy) {
    if (fn) CallGuarded(fn);
  }
}

void Button::OnPointerDown(const PointerEvent&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  Run(onPress);
}

void Button::OnPointerUp(const PointerEvent&) {
  // Interactability is not asked again: a press that began still gets its release if
  // `interactable` went off meanwhile.
  if (!pressed_) return;
  pressed_ = false;
  Run(onRelease);
}

void Button::OnPointerClick(const PointerEvent&) {
  Click();
}

void Button::Click() {
  if (!IsInteractable()) return;
  // A listener may destroy the button, so the Ref is tested before the observer receives it.
  Ref<Button> self(this);
  Run(onClick);
  if (observer_ && self) CallGuarded([&] { observer_(*self.Get()); });
}

Graphic* Button::Target() const {
  return targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
}

void Button::LateUpdate() {
  if (Graphic* g = Target()) g->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}
