#pragma once
// The goldfish body's outline per variety (stations along the axis, head growth, eyes), its skeleton and
// the skin weights along it: what the body, eye and fin builders of fish_model.cpp share.
#include <array>
#include <cstdint>
#include <vector>

#include "assets/fish_model.h"

namespace assets::fishbody {

// Body stations from the snout (t = 0) to the tail root (t = 1): back height above the axis, belly depth
// below it, half width.
struct Station {
  float t, up, down, width;
};

struct Shape {
  std::vector<Station> stations;
  float zSnout = 0.045f, zTail = -0.045f;
  float hood = 0;       // height of the head growth
  float hoodReach = 0;  // how far back along t the growth goes
  bool dorsal = true;
  bool telescope = false;
  float eyeT = 0.16f;
};

Shape ShapeOf(Variety v);
Station Interp(const Shape& s, float t);

// Joint order of the skin; the tail chain follows the body's axis.
enum Joint {
  kRoot,
  kHead,
  kJaw,
  kEyeSocketL,
  kEyeL,
  kEyeSocketR,
  kEyeR,
  kSpine1,
  kSpine2,
  kTailRoot,
  kTail,
  kTailTip,
  kJointCount
};

struct Skeleton {
  int node[kJointCount];
  float z[kJointCount];  // world z of each joint at rest
};

// Weights along the body axis: blend linearly between neighbouring joints of the chain
// head - root - spine - spine - tail root - tail - tail tip.
void ChainWeights(const Skeleton& sk, float z, std::array<uint8_t, 4>& j, vec4& w);
void SetWeights(Mesh& m, int v, std::array<uint8_t, 4> j, vec4 w);
// The body surface point at station t and angle a around it (0 belly, pi back, the fish's left first).
vec3 BodyPoint(const Shape& s, Variety var, float t, float a, uint32_t seed);

}  // namespace assets::fishbody
