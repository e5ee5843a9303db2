#pragma once
// Mouth: the fish's breathing and eating animation on its mouth bone, and its roving eyes. Open and close
// alternate for the fish's whole life, in a rapid phase and a calmer one that take turns; Eat opens wide.
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

class Mouth : public Component {
 public:
  static constexpr const char* kMouthBone = "Armature/Bone/Bone.001/Bone.002";
  static constexpr const char* kEyeL = "Armature/Bone/Bone.013_L/Bone.013_L.001";
  static constexpr const char* kEyeR = "Armature/Bone/Bone.013_R/Bone.013_R.001";

  float mouthOpenRotX = -50;
  float mouthCloseRotX = 7;
  float delay = 1;
  float speed = 0.15f;
  bool rapidMode = false;
  Vector3 eyeLdefault{0}, eyeRdefault{0};
  Ref<Transform> mouthBone, eyeL, eyeR;

  void ChangeMode();
  void Open();
  void Close();
  void MoveEyes();
  void Eat();
  // Bites so far (for the log and tests).
  int bites() const { return bites_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  int bites_ = 0;
};
