#pragma once
// The voices and loop filters the music and sound effects are made of. Loops are rendered circularly: what
// rings past the end wraps round, so every loop is seamless.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "assets/gen_common.h"
#include "assets/sound_synth.h"

namespace assets::synth {

constexpr float kSr = static_cast<float>(kSampleRate);
constexpr float kTwoPi = 2 * kPi;

float Midi(float note);
// Adds a voice into a loop buffer; what rings past the end wraps to the beginning, so the loop is seamless.
void AddWrapped(std::vector<float>& buf, long start, int length, const std::function<float(float)>& voice, float gain);
float Attack(float t, float a);
float Bell(float f, float t, float decay);
float Marimba(float f, float t);
float Tri(float phase);
// A soft pad: three detuned triangles, slow swell and release.
float Pad(float f, float t, float dur);
float Bass(float f, float t, float dur);
float EPiano(float f, float t);
float Taiko(float t);
// A plucked silk string: harmonic partials that die faster the higher they are, with the small upward
// pitch bend at the start that a koto player's press gives.
float Koto(float f, float t);
// A Schroeder reverb run over the loop twice so that its tail is already ringing at the start.
std::vector<float> LoopReverb(const std::vector<float>& dry, float wet, float feedback);
// Removes any steady offset; run twice round the loop like the other filters so it stays seamless.
void LoopDcBlock(std::vector<float>& buf);
void Normalise(std::vector<float>& buf, float peak);
// Periodic noise shaped by a one-pole low-pass, run twice round the loop so that it joins up.
std::vector<float> LoopNoise(size_t n, float cutoffHz, uint64_t seed);

}  // namespace assets::synth
