#pragma once
// FocusManager: keyboard play of every screen. Tab and Shift+Tab step through the buttons the player can
// reach now, in reading order; the arrows move to the nearest one in their direction (or step, when there
// is none); Enter and Space press the focused button. Reachable means what a click would reach: active,
// interactable, and not covered by another panel or dialog, so the focus stays inside the top-most dialog
// by itself. A row of a list counts while its list is reachable and is scrolled into view when focused.
// The focused button carries a FocusRing; a press of the pointer hides it until the next key. Runs in
// EventSystem::ProcessFrame, after the layout; screens declare nothing unless they want another order.
#include <vector>

class Button;

class FocusManager {
 public:
  static void ProcessFrame();
  static Button* focused();
  static void SetFocus(Button* button);
  // The buttons the keyboard reaches now, in reading order (canvases in drawing order, depth first).
  static std::vector<Button*> Reachable();
  static void Reset();
};
