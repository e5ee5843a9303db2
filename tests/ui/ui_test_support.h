#pragma once
// A headless scene with one canvas and a pointer that a test drives frame by frame: input reaches the engine
// at the start of a frame, as the device backend delivers it.
#include <functional>
#include <string>

#include "platform/engine/app.h"
#include "platform/engine/game_object.h"
#include "platform/engine/input.h"
#include "platform/engine/math.h"
#include "platform/ui/ui.h"
#include "support/test_app.h"

class PointerScript : public AppBackend {
 public:
  std::function<void()> next;
  void BeginFrame() override {
    if (next) {
      auto f = std::move(next);
      next = nullptr;
      f();
    }
  }
};

struct UiScene {
  TestApp app;
  PointerScript pointer;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;

  explicit UiScene(int nativeW = 1080, int nativeH = 1920) {
    app.device().SetWindowSize(nativeW, nativeH);
    app.app().AddBackend(&pointer);
    canvasObject = UiFactory::CreateCanvas("Canvas", {1080, 1920}, CanvasScaler::Fit::Width);
    canvas = canvasObject->GetComponent<Canvas>();
  }
  ~UiScene() { app.app().RemoveBackend(&pointer); }

  // One frame in which `f` runs at the frame's start.
  void Frame(std::function<void()> f) {
    pointer.next = std::move(f);
    app.Step();
  }
  Vector2 Center(GameObject* g) {
    Vector2 p;
    EventSystem::ScreenPoint(*g, p);
    return p;
  }
  void Tap(Vector2 p) {
    Frame([p] {
      Input::PointerDown(p);
      Input::PointerUp(p);
    });
    app.Step();
  }
  void Tap(GameObject* g) { Tap(Center(g)); }
  // The input script's "click PATH".
  void Click(const std::string& path) {
    ScriptedDevice::Event e;
    e.at = 0;  // due at the next frame
    e.kind = "click";
    e.text = path;
    app.device().Schedule(e);
    app.Step(2);
  }
  // Press, move in steps and (unless `release` is false) let go.
  void Drag(Vector2 from, Vector2 to, int frames, bool release = true) {
    Frame([from] { Input::PointerDown(from); });
    for (int i = 1; i <= frames; ++i) {
      const Vector2 p = from + (to - from) * (static_cast<float>(i) / frames);
      Frame([p] { Input::PointerMove(p); });
    }
    if (release) Release(to);
  }
  void Release(Vector2 at) {
    Frame([at] { Input::PointerUp(at); });
  }
};
