/*
 * Turns device events into state that holds for one frame. BeginFrame must run before the frame's
 * events are reported, or it would wipe them.
 */
#include "platform/engine/input.h"

void Input::BeginFrame() {
  down_ = false;
  up_ = false;
  back_ = false;
  nav_ = NavKey::None;
  scroll_ = 0;
  text_.clear();
  if (pendingUp_) {  // a press and release inside one frame: the release shows in the next frame
    pendingUp_ = false;
    up_ = true;
    held_ = false;
  }
}

void Input::PointerDown(Vector2 p) {
  position_ = p;
  if (held_) return;
  down_ = true;
  held_ = true;
}

void Input::PointerMove(Vector2 p) {
  position_ = p;
}

void Input::PointerUp(Vector2 p) {
  position_ = p;
  if (!held_) return;
  // A tap within frame 1 shows down and held there, then up in frame 2.
  if (down_) {
    pendingUp_ = true;
    return;
  }
  up_ = true;
  held_ = false;
}

void Input::Reset() {
  down_ = up_ = held_ = back_ = pendingUp_ = false;
  nav_ = NavKey::None;
  position_ = {0, 0};
  scroll_ = 0;
  text_.clear();
  composition_.clear();
}
