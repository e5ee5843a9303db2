/*
 * Animates values over time. Each Tween function registers a TweenState with the active scene's
 * runner and fills in its callbacks; the runner owns the state, while TweenHandle only refers to
 * it weakly. A new tween does nothing until a Step reaches it, which leaves room to chain the
 * handle's setters after creation. Step then counts down the delay, calls onBegin and onStart
 * once, and passes eased progress to `apply` until the tween finishes. Ending a tween marks it
 * `finished`; Step erases it later.
 */
#include "platform/engine/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/tween_runner.h"

// Maps progress 0..1 to an eased factor that may leave that range: InBack at 0.5 gives about
// -0.088, so callers must not assume a value between the end points.
float EvaluateEase(Ease ease, float t) {
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InSine: return 1 - std::cos(t * Mathf::PI / 2);
    case Ease::OutSine: return std::sin(t * Mathf::PI / 2);
    case Ease::InOutSine: return -(std::cos(Mathf::PI * t) - 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::OutBounce: {
      // n equals d squared, so the first arc reaches 1 exactly at t = 1/d. The later arcs are the
      // same parabola, shifted and raised to touch 1 at their joins.
      constexpr float n = 7.5625f, d = 2.75f;
      if (t < 1 / d) return n * t * t;
      if (t < 2 / d) {
        const float u = t - 1.5f / d;
        return n * u * u + 0.75f;
      }
      if (t < 2.5f / d) {
        const float u = t - 2.25f / d;
        return n * u * u + 0.9375f;
      }
      const float u = t - 2.625f / d;
      return n * u * u + 0.984375f;
    }
    case Ease::OutElastic: {
      // The formula gives about 1.0005 at t = 1, so the ends are returned exactly.
      if (t <= 0 || t >= 1) return t;
      return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * Mathf::PI / 3)) + 1;
    }
    // One and a half sine waves with a shrinking swing. It ends at 0, not 1, so the tween finishes
    // back at its start value.
    case Ease::Punch: return t >= 1 ? 0.f : std::sin(t * Mathf::PI * 3) * (1 - t);
  }
  return t;
}

namespace {
std::shared_ptr<TweenState> NewTween(GameObject* target, float duration) {
  Scene* s = Scene::instance();
  PONDREL_ASSERT(s, "No active Scene. Tweens run in the active scene; create it first.");
  return s->tweens().Add(target, duration);
}

// Takes the first component, in list order, that implements AlphaTarget; null when there is none.
AlphaTarget* FindAlpha(GameObject* g) {
  for (auto& c : g->components()) {
    if (auto* a = dynamic_cast<AlphaTarget*>(c.get())) return a;
  }
  return nullptr;
}
}  // namespace

// This and the other setters do nothing once the runner has dropped the state, so a stale handle
// can still be used.
TweenHandle& TweenHandle::SetDelay(float s) {
  if (auto t = state_.lock()) t->delay = std::max(0.f, s);
  return *this;
}
TweenHandle& TweenHandle::SetEase(Ease e) {
  if (auto t = state_.lock()) t->ease = e;
  return *this;
}
TweenHandle& TweenHandle::SetLoops(int count, bool pingPong) {
  if (auto t = state_.lock()) {
    // Stores the repeats left after the first pass: 3 becomes 2, 0 and 1 both become 0, and a
    // negative count becomes -1, which never runs down.
    t->loops = count < 0 ? -1 : std::max(0, count - 1);
    t->pingPong = pingPong;
  }
  return *this;
}
TweenHandle& TweenHandle::SetUseRealTime(bool real) {
  if (auto t = state_.lock()) t->realTime = real;
  return *this;
}
// Fills all three axes, so it also gives a uniform start for Scale. Setting hasFrom stops onBegin
// from reading the start value off the target.
TweenHandle& TweenHandle::From(float v) {
  if (auto t = state_.lock()) {
    t->from = Vector3(v);
    t->hasFrom = true;
  }
  return *this;
}
TweenHandle& TweenHandle::From(Vector3 v) {
  if (auto t = state_.lock()) {
    t->from = v;
    t->hasFrom = true;
  }
  return *this;
}
TweenHandle& TweenHandle::OnStart(std::function<void()> f) {
  if (auto t = state_.lock()) t->onStart = std::move(f);
  return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void(float)> f) {
  if (auto t = state_.lock()) t->onUpdate = std::move(f);
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> f) {
  if (auto t = state_.lock()) t->onComplete = std::move(f);
  return *this;
}
bool TweenHandle::running() const {
  auto t = state_.lock();
  return t && !t->finished;
}
void TweenHandle::Stop(bool callComplete) {
  auto t = state_.lock();
  if (!t || t->finished) return;
  // Set before the callback, so a Stop or Cancel made inside it finds the tween finished and does
  // not complete it twice.
  t->finished = true;
  if (callComplete && t->onComplete && t->target) CallGuarded(t->onComplete);
}

TweenHandle Tween::Value(GameObject* target, float from, float to, float duration) {
  auto t = NewTween(target, duration);
  t->from = Vector3(from);
  t->to = Vector3(to);
  t->hasFrom = true;
  // There is no field to write: the value goes only to onUpdate.
  t->apply = [](const TweenState& s, float e) {
    if (s.onUpdate) s.onUpdate(s.from.x + (s.to.x - s.from.x) * e);
  };
  return TweenHandle(t);
}

namespace {
// Scale and Move: a Vector3 field of the target's Transform from its value at the start to `to`.
TweenHandle TransformFieldTween(GameObject* target, Vector3 to, float duration, Vector3 Transform::*field) {
  auto t = NewTween(target, duration);
  t->to = to;
  // A raw pointer, because a shared_ptr captured in the state's own callback would keep the state
  // alive forever. Step holds a reference while it calls onBegin.
  TweenState* raw = t.get();
  // Reads the start value when the delay has run out, not at creation, so changes made to the
  // target in the meantime are respected.
  t->onBegin = [raw, field] {
    if (!raw->hasFrom) raw->from = raw->target->transform().*field;
  };
  t->apply = [field](const TweenState& s, float e) {
    s.target.Get()->transform().*field = s.from + (s.to - s.from) * e;
    // Passes the eased factor, unlike Value and Fade, whose onUpdate receives the current value.
    if (s.onUpdate) s.onUpdate(e);
  };
  return TweenHandle(t);
}
}  // namespace

TweenHandle Tween::Scale(GameObject* target, Vector3 to, float duration) {
  return TransformFieldTween(target, to, duration, &Transform::localScale);
}

TweenHandle Tween::Move(GameObject* target, Vector3 to, float duration) {
  return TransformFieldTween(target, to, duration, &Transform::localPosition);
}

TweenHandle Tween::Rotate(GameObject* target, Vector3 eulerTo, float duration) {
  auto t = NewTween(target, duration);
  TweenState* raw = t.get();
  t->to = eulerTo;
  t->onBegin = [raw] {
    if (!raw->hasFrom) raw->from = raw->target->transform().localEulerAngles();
    // Shortest way on each axis.
    for (int i = 0; i < 3; ++i) raw->to[i] = raw->from[i] + Mathf::DeltaAngle(raw->from[i], raw->to[i]);
  };
  t->apply = [](const TweenState& s, float e) {
    s.target.Get()->transform().SetLocalEulerAngles(s.from + (s.to - s.from) * e);
    if (s.onUpdate) s.onUpdate(e);
  };
  return TweenHandle(t);
}

TweenHandle Tween::Fade(GameObject* target, float alphaTo, float duration) {
  auto t = NewTween(target, duration);
  TweenState* raw = t.get();
  t->to = Vector3(alphaTo);
  t->onBegin = [raw] {
    AlphaTarget* a = FindAlpha(raw->target.Get());
    // Without an AlphaTarget the fade starts from 1, and onUpdate still receives the values.
    if (!raw->hasFrom) raw->from = Vector3(a ? a->GetAlpha() : 1.f);
  };
  t->apply = [](const TweenState& s, float e) {
    const float v = s.from.x + (s.to.x - s.from.x) * e;
    // Looked up on each step, so no pointer to a component is kept between frames.
    if (AlphaTarget* a = FindAlpha(s.target.Get())) a->SetAlpha(v);
    if (s.onUpdate) s.onUpdate(v);
  };
  return TweenHandle(t);
}

void Tween::Cancel(GameObject* target, bool callComplete) {
  if (Scene* s = Scene::instance()) s->tweens().Cancel(target, callComplete);
}
bool Tween::IsTweening(GameObject* target) {
  Scene* s = Scene::instance();
  return s && s->tweens().IsTweening(target);
}
int Tween::runningCount() {
  Scene* s = Scene::instance();
  return s ? s->tweens().size() : 0;
}

std::shared_ptr<TweenState> TweenRunner::Add(GameObject* target, float duration) {
  PONDREL_ASSERT(target, "A tween needs a target object; pass the object whose life bounds the tween.");
  auto t = std::make_shared<TweenState>();
  t->target = target;
  t->targetKey = target;
  // A negative duration becomes 0, which Step treats as complete on the first step after the
  // delay.
  t->duration = std::max(0.f, duration);
  tweens_.push_back(t);
  return t;
}

void TweenRunner::Step(float dt, float realDt) {
  // Tweens added by callbacks during this pass start with the next Step.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy, not a reference: a callback may add tweens and move the vector.
    std::shared_ptr<TweenState> t = tweens_[i];
    if (t->finished) continue;
    if (!t->target) {  // the target is gone: end quietly
      t->finished = true;
      continue;
    }
    float step = t->realTime ? realDt : dt;
    if (!t->started) {
      if (t->delay > 0) {
        t->delay -= step;
        if (t->delay > 0) continue;
        // With 0.1 of delay left and a step of 0.25, delay becomes -0.15 and the tween starts with
        // 0.15 already elapsed.
        step = -t->delay;  // the part of the frame after the delay ran out
        t->delay = 0;
      }
      t->started = true;
      if (t->onBegin) CallGuarded(t->onBegin);
      if (t->onStart) CallGuarded(t->onStart);
      // The two callbacks may have stopped the tween or destroyed its target, which `apply` reads
      // without a check.
      if (t->finished || !t->target) continue;
    }
    t->elapsed += step;
    float p = t->duration > 0 ? std::min(1.f, t->elapsed / t->duration) : 1.f;
    // A reversed pass eases 1 - p, so it retraces the forward curve backwards.
    const float eased = EvaluateEase(t->ease, t->reversed ? 1 - p : p);
    CallGuarded([&] { t->apply(*t, eased); });
    if (p < 1 || t->finished) continue;
    if (t->loops != 0) {
      if (t->loops > 0) --t->loops;
      // Time beyond the end of a pass is dropped: 1.1 elapsed of a duration of 1 restarts at 0,
      // not 0.1.
      t->elapsed = 0;
      // SetLoops(2, true) runs out and back, so it ends at `from`.
      if (t->pingPong) t->reversed = !t->reversed;
      continue;
    }
    // Marked before onComplete, so IsTweening no longer counts this tween inside the callback.
    t->finished = true;
    if (t->onComplete && t->target) CallGuarded(t->onComplete);
  }
  std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& t) { return t->finished; });
}

void TweenRunner::Cancel(const GameObject* target, bool callComplete) {
  // Iterates over a copy, since onComplete may add tweens. Those new ones are not in the copy and
  // survive this Cancel.
  for (auto& t : std::vector(tweens_)) {
    if (t->targetKey == target && !t->finished) {
      t->finished = true;
      if (callComplete && t->onComplete && t->target) CallGuarded(t->onComplete);
    }
  }
}

bool TweenRunner::IsTweening(const GameObject* target) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [&](auto& t) { return !t->finished && t->targetKey == target && t->target; });
}
