/*
 * Emits, moves and retires particles, and lists the enabled systems for the render queue. Update
 * passes the frame's delta to Simulate, which ages the living particles first, then adds those due
 * from bursts and from the steady rate. Both go through Emit to Spawn, which holds the limit on
 * their number. Particles live in world space, so moving the object affects only later ones.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

namespace {
std::vector<ParticleSystem*> g_systems;

float RandomIn(Vector2 range) {
  return Random::Range(range.x, range.y);
}
}  // namespace

const std::vector<ParticleSystem*>& ParticleSystem::all() {
  return g_systems;
}

std::shared_ptr<Material> ParticleSystem::DefaultMaterial() {
  // Built on first use and shared by every system without a material, so a change to it shows in
  // all of them.
  static std::shared_ptr<Material> mat = [] {
    // A soft disc with a brighter rim reads as a bubble and as a sparkle.
    const int n = 32;
    auto tex = std::make_shared<Texture>(n, n, Color::Clear());
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // Pixel centres mapped to -1..1: for n = 32, x = 0 gives -0.97 and x = 31 gives 0.97.
        const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r >= 1) continue;
        const float rim = std::exp(-std::pow((r - 0.8f) / 0.15f, 2.f));
        // The rim peaks at r = 0.8 with alpha 1, the centre stays near 0.25, and the last factor
        // fades the edge to 0 from r = 0.875 outwards.
        const float a = std::clamp(0.25f + 0.75f * rim, 0.f, 1.f) * std::clamp((1 - r) * 8, 0.f, 1.f);
        tex->SetPixel(x, y, {1, 1, 1, a});
      }
    }
    tex->name = "ParticleDisc";
    auto m = std::make_shared<Material>(ShaderKind::Transparent);
    m->SetMainTexture(tex);
    m->fog = false;
    m->name = "Particle";
    return m;
  }();
  return mat;
}

void ParticleSystem::Start() {
  // At start rather than on waking, so settings made right after AddComponent count.
  if (settings.playOnAwake) Play();
}
void ParticleSystem::OnEnable() {
  g_systems.push_back(this);
}
void ParticleSystem::OnDisable() {
  g_systems.erase(std::remove(g_systems.begin(), g_systems.end(), this), g_systems.end());
}
void ParticleSystem::Update() {
  Simulate(Time::deltaTime());
}

// Calling this while already playing changes nothing; only a stopped system starts its cycle
// afresh. Living particles are kept either way.
void ParticleSystem::Play() {
  if (!playing_) {
    cycleTime_ = 0;
    emitAccumulator_ = 0;
    nextBurst_ = 0;
  }
  playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

// At maxParticles the new particle is dropped, not queued, and no old one makes room for it.
void ParticleSystem::Spawn() {
  if (static_cast<int>(particles_.size()) >= settings.maxParticles) return;
  const Transform& t = transform();
  Particle p;
  const Vector3 local(Random::Range(-1.f, 1.f) * settings.shapeBox.x, Random::Range(-1.f, 1.f) * settings.shapeBox.y,
                      Random::Range(-1.f, 1.f) * settings.shapeBox.z);
  p.position = t.TransformPoint(local);
  Vector3 dir = settings.direction;
  if (settings.spread > 0) {
    dir += Vector3(Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)) * settings.spread;
  }
  const float len = glm::length(dir);
  // The spread can cancel the direction out; straight up then avoids a division by zero.
  dir = len > 0 ? dir / len : Vector3(0, 1, 0);
  p.velocity = t.TransformDirection(dir) * RandomIn(settings.startSpeed);
  // The minimum keeps the age / lifetime division in ColorOf and SizeOf valid.
  p.lifetime = std::max(0.01f, RandomIn(settings.startLifetime));
  p.size = RandomIn(settings.startSize);
  p.phase = Random::Range(0.f, 2 * Mathf::PI);
  particles_.push_back(p);
}

// Goes through the list once per cycle, so bursts must be in ascending time: with times 2 and 1,
// the second waits until 2 as well.
void ParticleSystem::FireBursts() {
  for (; nextBurst_ < settings.bursts.size() && settings.bursts[nextBurst_].time <= cycleTime_; ++nextBurst_) {
    Emit(settings.bursts[nextBurst_].count);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += settings.gravity * dt;
    p.position += p.velocity * dt;
    if (settings.swayAmplitude > 0) {
      // Sway is a speed, so the swing to each side is swayAmplitude / (2 pi * swayFrequency): 1 at
      // frequency 2 gives about 0.08 units.
      p.position.x += std::cos(p.age * settings.swayFrequency * 2 * Mathf::PI + p.phase) * settings.swayAmplitude * dt;
    }
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;

  cycleTime_ += dt;
  FireBursts();
  emitAccumulator_ += settings.rateOverTime * dt;
  // The fraction carries over, so slow rates still emit: 10 per second at dt 0.25 gives 2.5, so 2
  // now, and 3 on the next step.
  const int n = static_cast<int>(emitAccumulator_);
  emitAccumulator_ -= static_cast<float>(n);
  Emit(n);
  if (cycleTime_ >= settings.duration) {
    if (settings.loop) {
      // The overshoot is kept so that cycles don't drift: 5.2 of 5 seconds restarts at 0.2, and
      // bursts due by then fire at once. The minimum keeps fmod from a zero divisor.
      cycleTime_ = std::fmod(cycleTime_, std::max(settings.duration, 0.001f));
      nextBurst_ = 0;
      FireBursts();
    } else {
      playing_ = false;
    }
  }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  const float t = Mathf::Clamp01(p.age / p.lifetime);
  const float alpha = Mathf::LerpUnclamped(1.f, settings.endAlpha, t);
  return settings.startColor.WithAlpha(settings.startColor.a * alpha);
}

float ParticleSystem::SizeOf(const Particle& p) const {
  const float t = Mathf::Clamp01(p.age / p.lifetime);
  return p.size * Mathf::LerpUnclamped(1.f, settings.endSize, t);
}

Bounds ParticleSystem::worldBounds() const {
  if (particles_.empty()) return {transform().position(), {0, 0, 0}};
  Bounds b{particles_[0].position, {0, 0, 0}};
  float maxSize = 0;
  for (const Particle& p : particles_) {
    b.Encapsulate(p.position);
    maxSize = std::max(maxSize, p.size);
  }
  // The box so far holds only the centres; the largest start size widens it on every side.
  b.extents += Vector3(maxSize);
  return b;
}
