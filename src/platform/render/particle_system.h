#pragma once
// ParticleSystem: alpha-blended camera-facing sprites simulated on the CPU in game time (so headless runs
// and tests see the same particles). Configure `settings`, then Play; Emit adds particles at once.
// Enough for rising bubbles (a steady rate with sway) and a sparkle burst (bursts, fade and shrink).
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/bounds.h"
#include "platform/render/material.h"

struct ParticleSettings {
  struct Burst {
    float time = 0;
    int count = 10;
  };
  float duration = 5.f;  // one cycle; bursts are timed within it
  bool loop = true;
  bool playOnAwake = true;  // starts playing before its first frame
  int maxParticles = 200;
  float rateOverTime = 10.f;  // particles per second
  std::vector<Burst> bursts;
  Vector2 startLifetime{2, 3};  // random range in seconds
  Vector2 startSpeed{0.5f, 1.f};
  Vector2 startSize{0.05f, 0.1f};
  Color startColor = Color::White();
  float endAlpha = 1.f;        // alpha multiplier at the end of a life (fades linearly)
  float endSize = 1.f;         // size multiplier at the end of a life
  Vector3 direction{0, 1, 0};  // local direction of the start velocity
  float spread = 0.f;          // 0 = along direction, 1 = any direction of the hemisphere
  Vector3 shapeBox{0, 0, 0};   // half-extents of the local box particles start in
  Vector3 gravity{0, 0, 0};    // world acceleration
  float swayAmplitude = 0.f;   // sideways wobble (x) in units per second
  float swayFrequency = 2.f;
};

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position;  // world
    Vector3 velocity;
    float age = 0, lifetime = 1, size = 0.1f, phase = 0;
  };

  ParticleSettings settings;
  std::shared_ptr<Material> material;  // Transparent; a soft round sprite when none is given

  void Play();
  // Stops emitting; living particles fade out as usual unless `clear`.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;
  Bounds worldBounds() const;
  // Advances by `dt` seconds; Update calls it with the frame's delta.
  void Simulate(float dt);

  static const std::vector<ParticleSystem*>& all();
  static std::shared_ptr<Material> DefaultMaterial();

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Spawn();
  void FireBursts();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitAccumulator_ = 0;
  size_t nextBurst_ = 0;
};
