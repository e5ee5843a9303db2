#pragma once
// Button: a press target. onPress runs when the pointer goes down on it, onRelease when it comes up, onClick
// when it comes up over the same button (after onRelease). Only while interactable - its own flag and every
// CanvasGroup above it - and active. The target graphic (by default the Image on the same object) is tinted
// with the pressed and disabled colours.
//
// Every click also reaches the click observer, if one is set: the main screen uses it to move its press time
// so that the release of a button press is not taken as a tap on the tank.
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/ui/pointer_handler.h"

class Graphic;

class Button : public Component, public PointerHandler {
 public:
  using Listener = std::function<void()>;

  bool interactable = true;
  Ref<Graphic> targetGraphic;  // empty: the Image (or other graphic) on the same object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  void AddListener(Listener fn) { onClick.push_back(std::move(fn)); }
  void RemoveAllListeners() { onClick.clear(); }
  std::vector<Listener> onClick, onPress, onRelease;

  // Interactable and in interactable groups, and active.
  bool IsInteractable() const;
  bool pressed() const { return pressed_; }
  // Runs the click as if the button had been pressed and released (when it is interactable).
  void Click();

  using ClickObserver = std::function<void(Button&)>;
  static void SetClickObserver(ClickObserver observer) { observer_ = std::move(observer); }

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;
  void OnPointerCancel() override { pressed_ = false; }

 protected:
  void LateUpdate() override;
  void OnDisable() override { pressed_ = false; }

 private:
  static void Run(const std::vector<Listener>& listeners);
  Graphic* Target() const;
  bool pressed_ = false;
  static inline ClickObserver observer_;
};
