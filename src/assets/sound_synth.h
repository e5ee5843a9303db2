#pragma once
// The game's sounds, synthesised: a water loop, five music loops, a click and a feeding plop.
#include <string>
#include <vector>

namespace assets {

constexpr int kSampleRate = 22050;

// Mono samples in [-1, 1]. Loops are built circularly, so the last sample leads into the first.
std::vector<float> SynthWater();
std::vector<float> SynthMusic(int track);  // 1-5
std::vector<float> SynthClick();
std::vector<float> SynthFeed();

// 16-bit PCM mono WAV at kSampleRate.
bool WriteWav(const std::vector<float>& samples, const std::string& path);
bool WriteSounds(const std::string& outDir);

}  // namespace assets
