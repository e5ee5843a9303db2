#pragma once
// RenderSettings: the scene-wide look: fog (the tank's water tint), ambient light and the one sun light.
#include "core/static_reset.h"
#include "platform/engine/math.h"

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings {
 public:
  static inline bool fog = false;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
  static inline FogMode fogMode = FogMode::Exponential;
  static inline float fogDensity = 0.05f;
  static inline float fogStartDistance = 0.f;
  static inline float fogEndDistance = 300.f;
  static inline Color ambientLight{0.45f, 0.45f, 0.5f, 1.f};
  static inline Vector3 lightDirection{0.35f, -0.6f, 1.f};  // the way the light travels, world space
  static inline Color lightColor{0.75f, 0.75f, 0.7f, 1.f};

  // How much of the surface colour survives fog at `distance` (1 = no fog).
  static float FogFactor(float distance);
  static void Reset();
  static inline const StaticReset staticReset_{Layer::Render, &Reset};
};
