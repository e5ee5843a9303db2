#pragma once
// Tweens: single values animated over time, bound to a target object. A tween whose target is destroyed
// ends quietly (no completion callback). Builders return a handle whose setters chain:
//
//   Tween::Scale(panel, Vector3(1), 0.2f).From(Vector3(0.3f)).SetEase(Ease::OutCubic).OnComplete([] {...});
//   auto h = Tween::Value(go, 0, 1, 0.3f).OnUpdate([](float v) {...});
//   h.Stop();                 // or Tween::Cancel(go) for every tween of the target
//
// Scale, rotate, move and fade read their start value when they start (after the delay) unless From is set.
// Rotate goes along the shortest way on each Euler axis. Fade drives the first AlphaTarget component of the
// target (a canvas group, an image, a text).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

class GameObject;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  OutBounce,
  OutElastic,
  Punch
};
float EvaluateEase(Ease ease, float t);

// What Tween::Fade drives; UI elements and materials implement it.
class AlphaTarget {
 public:
  virtual ~AlphaTarget() = default;
  virtual float GetAlpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

struct TweenState;

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<TweenState> s) : state_(std::move(s)) {}

  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetEase(Ease ease);
  // count < 0 loops for ever; pingPong runs every other loop backwards.
  TweenHandle& SetLoops(int count, bool pingPong = false);
  // Uses real seconds instead of game seconds (keeps running while the game waits).
  TweenHandle& SetUseRealTime(bool real);
  TweenHandle& From(float value);
  TweenHandle& From(Vector3 value);
  TweenHandle& OnStart(std::function<void()> f);
  TweenHandle& OnUpdate(std::function<void(float)> f);  // eased value (Value, Fade) or eased progress
  TweenHandle& OnComplete(std::function<void()> f);

  bool running() const;
  // Ends the tween where it stands; with callComplete the completion callback runs.
  void Stop(bool callComplete = false);

 private:
  std::weak_ptr<TweenState> state_;
};

class Tween {
 public:
  static TweenHandle Value(GameObject* target, float from, float to, float duration);
  static TweenHandle Scale(GameObject* target, Vector3 to, float duration);
  static TweenHandle Rotate(GameObject* target, Vector3 eulerTo, float duration);  // local Euler degrees
  static TweenHandle Move(GameObject* target, Vector3 to, float duration);         // local position
  static TweenHandle Fade(GameObject* target, float alphaTo, float duration);
  // Stops every tween bound to the target (no completion callbacks).
  static void Cancel(GameObject* target, bool callComplete = false);
  static bool IsTweening(GameObject* target);
  static int runningCount();
};
