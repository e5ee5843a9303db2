#pragma once
// TailWave: the fish's swimming motion, a wave travelling down the spine bones to the tail tip. The flock
// sets how fast it waves (1 gliding to 7.5 at full burst) and how wide (0.3 to 0.6).
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

class TailWave : public Component {
 public:
  float wavingSpeed = 1;
  float wavingRange = 0.3f;
  // Spine to tail tip; a missing bone is skipped.
  std::vector<Ref<Transform>> bones;

  // The spine chain of the generated bodies, found under `root`.
  void FindBones(GameObject& root);
  float phase() const { return phase_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  float phase_ = 0;
  std::vector<Quaternion> rest_;
};
