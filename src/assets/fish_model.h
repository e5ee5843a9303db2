#pragma once
// The five goldfish bodies: a lofted, skinned body and a separate fin mesh on one skeleton.
#include <string>

#include "assets/model.h"

namespace assets {

enum class Variety { Ryukin, Ranchu, Demekin, Shubunkin, Oranda };
constexpr int kVarietyCount = 5;

const char* VarietyFileName(Variety v);  // "ryukin" ...
Variety VarietyOfKind(int fishTypeId);

// Body texture layout: u from the snout to the tail root covers [0, kBodyUEnd]; the strip from kEyeU0 to 1
// holds the eye colours (v = 0 pupil ... 1 outer eyeball).
constexpr float kBodyUEnd = 0.92f;
constexpr float kEyeU0 = 0.94f;

// Where the head growth (hood) sits in body UV space, 0-1; the painter uses it for the red cap.
float HoodMask(Variety v, float u, float vAround);

Model BuildFish(Variety v);

}  // namespace assets
