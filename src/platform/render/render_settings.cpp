/*
 * Computes the fog factor from the shared settings and restores their defaults.
 */
#include "platform/render/render_settings.h"

#include <cmath>

float RenderSettings::FogFactor(float distance) {
  if (!fog) return 1.f;
  switch (fogMode) {
    case FogMode::Linear: {
      const float span = fogEndDistance - fogStartDistance;
      // With the defaults 0 and 300, distance 75 keeps 0.75. An empty or reversed range becomes a
      // hard step at the end distance instead of dividing by zero.
      return span <= 0 ? (distance >= fogEndDistance ? 0.f : 1.f) : Mathf::Clamp01((fogEndDistance - distance) / span);
    }
    case FogMode::Exponential: return Mathf::Clamp01(std::exp(-fogDensity * distance));
    case FogMode::ExponentialSquared:
      return Mathf::Clamp01(std::exp(-(fogDensity * distance) * (fogDensity * distance)));
  }
  return 1.f;
}

// These values repeat the header's initialisers; change both together, or a reset differs from a
// fresh start.
void RenderSettings::Reset() {
  fog = false;
  fogColor = {0.5f, 0.5f, 0.5f, 1.f};
  fogMode = FogMode::Exponential;
  fogDensity = 0.05f;
  fogStartDistance = 0.f;
  fogEndDistance = 300.f;
  ambientLight = {0.45f, 0.45f, 0.5f, 1.f};
  lightDirection = {0.35f, -0.6f, 1.f};
  lightColor = {0.75f, 0.75f, 0.7f, 1.f};
}
