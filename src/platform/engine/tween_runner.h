#pragma once
// TweenRunner: the scene's running tweens, advanced once per frame.
#include <memory>
#include <vector>

#include "platform/engine/tween.h"

struct TweenState {
  Ref<GameObject> target;
  const GameObject* targetKey = nullptr;
  float duration = 0, delay = 0, elapsed = 0;
  Ease ease = Ease::Linear;
  int loops = 0;  // loops still to run after this one; < 0: for ever
  bool pingPong = false, reversed = false;
  bool started = false, finished = false, realTime = false;
  bool hasFrom = false;
  Vector3 from{0}, to{0};
  std::function<void()> onBegin;                        // reads the start value
  std::function<void(const TweenState&, float)> apply;  // eased progress in [0, 1] (beyond for back/elastic)
  std::function<void()> onStart, onComplete;
  std::function<void(float)> onUpdate;
};

class TweenRunner {
 public:
  std::shared_ptr<TweenState> Add(GameObject* target, float duration);
  void Step(float dt, float realDt);
  void Cancel(const GameObject* target, bool callComplete);
  bool IsTweening(const GameObject* target) const;
  int size() const { return static_cast<int>(tweens_.size()); }

 private:
  std::vector<std::shared_ptr<TweenState>> tweens_;
};
