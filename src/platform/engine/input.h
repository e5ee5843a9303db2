#pragma once
// Input: this frame's pointer and back key, fed by the device backend before the frame's components run.
// Positions are in render pixels with the origin at the bottom-left of the screen (y up).
#include <string>

#include "core/static_reset.h"
#include "platform/engine/math.h"

// Keyboard navigation of the interface, one per frame: the device maps keys to these (Tab, Shift+Tab,
// the arrows, Enter and Space); the UI toolkit's FocusManager acts on them.
enum class NavKey { None, Next, Previous, Up, Down, Left, Right, Activate };

class Input {
 public:
  static bool GetPointerDown() { return down_; }  // went down this frame
  static bool GetPointerUp() { return up_; }      // went up this frame
  static bool GetPointer() { return held_; }      // is down
  static Vector2 pointerPosition() { return position_; }
  static bool GetBackKeyDown() { return back_; }
  static NavKey navKey() { return nav_; }
  static float scrollDelta() { return scroll_; }
  // Text typed this frame (committed) and the IME composition in progress.
  static const std::string& inputString() { return text_; }
  static const std::string& compositionString() { return composition_; }

  // Device side: clear the one-frame flags, then report what happened since the last frame.
  static void BeginFrame();
  static void PointerDown(Vector2 renderPixels);
  static void PointerMove(Vector2 renderPixels);
  static void PointerUp(Vector2 renderPixels);
  static void BackKey() { back_ = true; }
  static void Navigate(NavKey key) { nav_ = key; }
  static void Scroll(float delta) { scroll_ += delta; }
  static void TypeText(const std::string& text) { text_ += text; }
  static void SetComposition(const std::string& text) { composition_ = text; }
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Engine, &Reset};

 private:
  static inline bool down_ = false, up_ = false, held_ = false, back_ = false;
  static inline bool pendingUp_ = false;
  static inline Vector2 position_{0, 0};
  static inline float scroll_ = 0;
  static inline NavKey nav_ = NavKey::None;
  static inline std::string text_, composition_;
};
