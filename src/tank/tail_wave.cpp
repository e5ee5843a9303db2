#include "tank/tail_wave.h"

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

namespace {
const char* const kSpine[] = {
    "Armature/Bone/Bone.003", "Armature/Bone/Bone.003/Bone.004", "Armature/Bone/Bone.003/Bone.004/Bone.005",
    "Armature/Bone/Bone.003/Bone.004/Bone.005/Bone.006", "Armature/Bone/Bone.003/Bone.004/Bone.005/Bone.006/Bone.007"};
}  // namespace

void TailWave::FindBones(GameObject& root) {
  bones.clear();
  for (const char* path : kSpine) {
    GameObject* b = root.FindChild(path);
    bones.emplace_back(b ? &b->transform() : nullptr);
  }
}

void TailWave::Awake() {
  if (bones.empty()) FindBones(*gameObject());
  for (auto& b : bones) rest_.push_back(b ? b->localRotation : Quaternion(1, 0, 0, 0));
}

void TailWave::Update() {
  // Waving speed 1 is a lazy 0.6 beats a second; 7.5 a burst of 4.5. Each bone lags the one before it and
  // swings wider, so the wave runs down to the tail tip.
  phase_ = std::fmod(phase_ + Time::deltaTime() * wavingSpeed * 0.6f * 2 * Mathf::PI, 2 * Mathf::PI * 64);
  for (size_t i = 0; i < bones.size() && i < rest_.size(); ++i) {
    Transform* b = bones[i].Get();
    if (!b) continue;
    const float amplitude = wavingRange * (0.12f + 0.09f * static_cast<float>(i));
    const float swing = amplitude * std::sin(phase_ - 0.7f * static_cast<float>(i));
    b->localRotation = rest_[i] * glm::angleAxis(swing, Vector3(0, 1, 0));
  }
}
