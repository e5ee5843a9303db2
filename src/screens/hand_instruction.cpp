#include "screens/hand_instruction.h"

#include <cmath>

#include "platform/engine/math.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui.h"
#include "screens/ui_manager.h"

void HandInstruction::Awake() {
  if (RectTransform* rt = rectTransform()) home_ = rt->anchoredPosition;
}

void HandInstruction::Show(int s) {
  status = s;
  gameObject()->SetActive(true);
  anim = status;
}

void HandInstruction::Hide() {
  gameObject()->SetActive(false);
}

void HandInstruction::OnEnable() {
  anim = status;
  phase_ = 0;
}

void HandInstruction::Update() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  // One tap a cycle: move in, press, lift off, rest.
  constexpr float kCycle = 1.2f;
  phase_ = std::fmod(phase_ + Time::deltaTime(), kCycle);
  const float t = phase_ / kCycle;
  press_ = t < 0.35f   ? std::sin(t / 0.35f * Mathf::PI * 0.5f)
           : t < 0.55f ? 1.f
                       : std::max(0.f, 1 - (t - 0.55f) / 0.25f);
  const int o = UIManager::isPortrait ? 0 : 1;
  Vector2 tip = home_;
  if (RectTransform* to = target.Get(); to && to->laidOut()) {
    // The target's centre in canvas units, made relative to the parent's lower-left corner (the anchor).
    tip = to->canvasCenter() + offset[o];
    if (RectTransform* parent = dynamic_cast<RectTransform*>(transform().parent()); parent && parent->laidOut()) {
      const Rect r = parent->rect();
      const Vector3 corner = parent->canvasMatrix() * Vector3(r.x, r.y, 1);
      tip -= Vector2(corner.x, corner.y);
    }
  }
  // The picture's fingertip is at its top centre (the pivot); the finger points along `dir`.
  rt->SetLocalEulerAngles({0, 0, angle[o]});
  const float a = angle[o] * Mathf::Deg2Rad;
  const Vector2 dir(-std::sin(a), std::cos(a));
  const float lift = 70.f * (1 - press_);
  rt->anchoredPosition = tip - dir * lift;
  const float squash = 1.f - 0.08f * press_;
  rt->localScale = {squash, squash, 1};
}
