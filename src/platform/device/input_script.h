#pragma once
// InputScript: a timed input script (--input) played into the running app, headless or in a window. The
// device that owns the screen says how window pixels become render pixels and how the window changes shape.
//
// Script lines (times in real seconds since start; X Y in window pixels from the top-left):
//   at 1.5 tap 270 480          pointer down, up in the next frame
//   at 2 press 270 480 1.2      pointer down, up 1.2 s later
//   at 3 back                   the back key
//   at 4 click menu/shop        press and release on the UI element at that path (needs a click handler)
//   at 5 background / at 9 foreground
//   at 6 resize 960 540         a new window shape (a rotation)
//   at 7 type hello world       text typed into the focused field
//   at 8 screenshot shop.png    a picture of this frame (needs a screenshot handler: windowed runs)
// Blank lines are skipped, and a word starting with # begins a comment to the end of the line (so text to
// click or type cannot start a word with #). Lines end with LF or CRLF; times run from 0 to 1e7 s.
// Anything after an event's arguments is an error, as is a file that is not a regular file of at most
// MAX_SCRIPT_BYTES.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/app.h"
#include "platform/engine/math.h"

class InputScript : public AppBackend {
 public:
  struct Event {
    double at = 0;
    std::string kind;  // tap, press, release, back, click, background, foreground, resize, type, screenshot
    float x = 0, y = 0, hold = 0;
    std::string text;
  };
  // What the owner of the screen does for the events that depend on it.
  struct Target {
    std::function<Vector2(float x, float y)> toRender;  // window pixels from the top-left -> render pixels
    std::function<void(int width, int height)> resize;
  };
  static constexpr size_t MAX_SCRIPT_BYTES = 64u << 20;

  InputScript(App* app, Target target) : app_(app), target_(std::move(target)) {}
  void SetApp(App* app) { app_ = app; }

  // Parses a script into events in file order; on a bad line returns false, leaves `events` empty and says
  // which line and why in `error`. Linear in the length of the text.
  static bool Parse(const std::string& text, std::vector<Event>& events, std::string& error);
  // Parses and schedules a script; a bad script schedules nothing.
  bool Load(const std::string& text, std::string& error);
  bool LoadFile(const std::string& path, std::string& error);
  void Schedule(Event e);
  size_t pending() const { return events_.size(); }

  // "click PATH": the UI toolkit installs one that presses the element at the path.
  using ClickHandler = std::function<bool(const std::string& path)>;
  static void SetClickHandler(ClickHandler h) { clickHandler_ = std::move(h); }
  // "screenshot FILE": a windowed run installs one that writes the frame being made.
  using ScreenshotHandler = std::function<void(const std::string& file)>;
  static void SetScreenshotHandler(ScreenshotHandler h) { screenshotHandler_ = std::move(h); }

  // Fires the events that are due, each tap's release one frame after its press.
  void BeginFrame() override;

 private:
  void Fire(const Event& e);
  void PointerDown(float x, float y);
  void PointerUp(float x, float y);

  App* app_;
  Target target_;
  std::multimap<double, Event> events_;  // by time; events of the same time in the order they came
  static inline ClickHandler clickHandler_;
  static inline ScreenshotHandler screenshotHandler_;
};
