/*
 * Runs the mouth and eyes as loops that restart themselves: Open's tween completes into Close and
 * Close's into Open, while ChangeMode and MoveEyes each schedule their own next run. Start records
 * the eyes' rest angles before it sets the loops going. Open reads the shared rapidMode on each
 * pass to choose its timings.
 */
#include "tank/mouth.h"

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/random.h"
#include "platform/engine/timed_calls.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"

namespace {
Ref<Transform> Bone(GameObject* root, const char* path) {
  GameObject* g = root->FindChild(path);
  if (!g) Debug::LogWarning(std::string("Mouth: ") + root->name() + " has no bone " + path);
  return g ? Ref<Transform>(&g->transform()) : Ref<Transform>();
}
}  // namespace

void Mouth::Awake() {
  if (!mouthBone) mouthBone = Bone(gameObject(), kMouthBone);
  if (!eyeL) eyeL = Bone(gameObject(), kEyeL);
  if (!eyeR) eyeR = Bone(gameObject(), kEyeR);
}

void Mouth::Start() {
  if (eyeL) eyeLdefault = eyeL->localEulerAngles();
  if (eyeR) eyeRdefault = eyeR->localEulerAngles();
  // Must come before Open, which reads rapidMode; from the default of false, the first phase is
  // the rapid one.
  ChangeMode();
  Open();
  MoveEyes();
}

void Mouth::ChangeMode() {
  rapidMode = !rapidMode;
  const float wait = rapidMode ? Random::Range(1.f, 3.5f) : Random::Range(5.f, 10.f);
  Invoke("ChangeMode", wait, [this] { ChangeMode(); });
}

void Mouth::Open() {
  if (rapidMode) {
    delay = Random::Range(0.2f, 0.25f);
    speed = 0.15f;
  } else {
    delay = Random::Range(0.6f, 2.6f);
    speed = 0.25f;
  }
  Transform* bone = mouthBone.Get();
  if (!bone) return;
  Tween::Rotate(bone->gameObject(), {mouthOpenRotX, 0, 0}, speed).SetDelay(delay).OnComplete([this] { Close(); });
}

void Mouth::Close() {
  Transform* bone = mouthBone.Get();
  if (!bone) return;
  Tween::Rotate(bone->gameObject(), {mouthCloseRotX, 0, 0}, speed).OnComplete([this] { Open(); });
}

void Mouth::MoveEyes() {
  auto roll = [](Transform* eye, const Vector3& rest) {
    const int k = Random::Range(-1, 2);
    // Turns from the rest angles taken in Start, not the current ones, so repeated rolls don't add
    // up.
    if (eye) Tween::Rotate(eye->gameObject(), rest + Vector3(0, 0, 7.f * static_cast<float>(k)), 0.1f);
  };
  roll(eyeR.Get(), eyeRdefault);
  roll(eyeL.Get(), eyeLdefault);
  Invoke("MoveEyes", Random::Range(0.5f, 2.5f), [this] { MoveEyes(); });
}

void Mouth::Eat() {
  ++bites_;
  rapidMode = false;
  // Drops the pending switch first, so that a single ChangeMode chain stays scheduled.
  CancelInvoke("ChangeMode");
  Invoke("ChangeMode", Random::Range(5.f, 10.f), [this] { ChangeMode(); });
  Transform* bone = mouthBone.Get();
  if (!bone) return;
  // Stops the current swing, whose completion would keep a second loop going beside the bite's
  // own.
  Tween::Cancel(bone->gameObject());
  Tween::Rotate(bone->gameObject(), {mouthOpenRotX - 6, 0, 0}, 0.15f).OnComplete([this] { Close(); });
}
