/*
 * Synthesises music and effects as float sample buffers and writes them as 16-bit mono WAV files.
 * SynthMusic picks a Song, and Render mixes chords, bass and a seeded Melody into one buffer of
 * the exact loop length before the reverb, DC and level steps. Water is built as a loop too, while
 * click and feed are one-shots that fade to zero. Seeds are fixed, so a melody or a pattern of
 * bubbles comes out the same on each run.
 */
#include "assets/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>

#include "assets/gen_common.h"
#include "assets/synth_voices.h"

namespace assets {
using namespace synth;
namespace {

struct Song {
  float bpm;
  int bars;
  int root;                              // midi note of the key
  std::vector<int> scale;                // semitones of the melody scale
  std::vector<std::vector<int>> chords;  // semitones from root, one chord per two beats ... see chordBeats
  // Beats a chord lasts; the list repeats until bars * 4 beats are filled. With 20 bars of 8-beat
  // chords there are 10 changes, so four chords run two and a half times.
  int chordBeats;
  uint64_t seed;
};

// A melody over the chords: a random walk on the scale that lands on chord tones on strong beats, made of a
// phrase and its answer so it sounds composed rather than noodled.
struct NoteEvent {
  double beat;
  float midi;
  float beats;
};

// Builds three phrases of 16 beats and strings them together, dropping notes past the song's end.
// Pitches are low plus a scale step, and the same arguments give the same notes.
std::vector<NoteEvent> Melody(const Song& s, int stepsPerBeat, float density, int low, uint64_t seed) {
  std::vector<NoteEvent> out;
  const int beatsPerPhrase = 16;
  std::vector<std::vector<NoteEvent>> phrases;
  for (int p = 0; p < 3; ++p) {
    // Each phrase has its own seed, so changing how many draws one uses leaves the others as they
    // were.
    Rng rng(seed + p * 7919);
    std::vector<NoteEvent> ph;
    int degree = static_cast<int>(s.scale.size());
    for (int step = 0; step < beatsPerPhrase * stepsPerBeat; ++step) {
      const bool strong = step % stepsPerBeat == 0;
      // In the last two beats only the first step may sound: with two steps per beat that is step
      // 28 of 32, and the phrase ends with a breath.
      const bool phraseEnd = step >= beatsPerPhrase * stepsPerBeat - stepsPerBeat * 2;
      if (phraseEnd && step % (stepsPerBeat * 2) != 0) continue;
      if (!strong && rng.Float() > density) continue;
      // Steps on the beat get better odds than those between: density 0.35 means 0.7 against 0.35,
      // and density 0.7 makes every such step play outside the phrase end.
      if (strong && rng.Float() > density + 0.35f) continue;
      degree += rng.Int(-2, 3);
      // Keeps the walk within about one and a half octaves: a five-note scale stops at degree 7,
      // which is octave 1, index 2, so {0, 2, 4, 7, 9} gives 16 semitones.
      degree = std::clamp(degree, 0, static_cast<int>(s.scale.size() * 3 / 2));
      const int oct = degree / static_cast<int>(s.scale.size());
      const int semis = s.scale[degree % s.scale.size()] + 12 * oct;
      ph.push_back({static_cast<double>(step) / stepsPerBeat, static_cast<float>(low + semis), strong ? 1.5f : 0.75f});
    }
    phrases.push_back(ph);
  }
  // A A' B A over the song.
  const int order[] = {0, 1, 2, 0};
  const int totalBeats = s.bars * 4;
  // A song of 80 beats takes phrases 0, 1, 2, 0, 0, since the pattern starts again after four.
  for (int start = 0, k = 0; start < totalBeats; start += beatsPerPhrase, ++k)
    for (const auto& e : phrases[order[k % 4]])
      if (start + e.beat < totalBeats) out.push_back({start + e.beat, e.midi, e.beats});
  return out;
}

std::vector<float> Render(const Song& s, int track) {
  const double beatSamples = 60.0 / s.bpm * kSr;
  // The buffer is exactly one loop long. Notes are not trimmed to it here, so tails past the end
  // are left to AddWrapped.
  const size_t n = static_cast<size_t>(std::lround(beatSamples * s.bars * 4));
  std::vector<float> mix(n, 0.f);
  const int totalBeats = s.bars * 4;
  // Rounds from the song's start instead of adding up rounded beats, so notes do not drift.
  auto at = [&](double beat) { return static_cast<long>(std::lround(beat * beatSamples)); };
  // Chords and bass.
  for (int b = 0, ci = 0; b < totalBeats; b += s.chordBeats, ++ci) {
    const auto& chord = s.chords[ci % s.chords.size()];
    const float dur = static_cast<float>(s.chordBeats * 60.0 / s.bpm);
    if (track != 4) {
      for (int semi : chord) {
        const float f = Midi(s.root + semi);
        AddWrapped(
            mix, at(b), static_cast<int>((dur + 3) * kSr), [=](float t) { return Pad(f, t, dur); },
            track == 3 ? 0.55f : 0.35f);
      }
    }
    // Two octaves under the chord's first note, so the bass follows offsets below the root as
    // well: root 60 with -7 gives note 29.
    const float fb = Midi(s.root + chord[0] - 24);
    if (track == 2) {  // bouncing bass: root and octave
      for (int k = 0; k < s.chordBeats; ++k) {
        const float f = k % 2 ? fb * 2 : fb;
        AddWrapped(
            mix, at(b + k), static_cast<int>(0.5f * kSr), [=](float t) { return Bass(f, t, 0.22f); }, 0.55f);
      }
    } else if (track == 4) {  // drone
      AddWrapped(
          mix, at(b), static_cast<int>((dur + 0.5f) * kSr), [=](float t) { return Bass(fb, t, dur); }, 0.35f);
    } else {
      AddWrapped(
          mix, at(b), static_cast<int>((dur + 0.5f) * kSr), [=](float t) { return Bass(fb, t, dur * 0.9f); },
          track == 3 ? 0.3f : 0.4f);
    }
  }
  // Melody and colour per mood.
  switch (track) {
    case 1:
      for (const auto& e : Melody(s, 2, 0.35f, s.root + 12, s.seed)) {
        const float f = Midi(e.midi);
        AddWrapped(
            mix, at(e.beat), static_cast<int>(3.5f * kSr), [=](float t) { return Bell(f, t, 1.4f); }, 0.33f);
      }
      break;
    case 2: {
      for (const auto& e : Melody(s, 2, 0.7f, s.root + 12, s.seed)) {
        const float f = Midi(e.midi);
        AddWrapped(
            mix, at(e.beat), static_cast<int>(1.2f * kSr), [=](float t) { return Marimba(f, t); }, 0.45f);
      }
      Rng rng(s.seed + 3);
      const std::vector<float> noise = LoopNoise(static_cast<size_t>(0.06f * kSr), 6000, s.seed + 4);
      for (int b = 0; b < totalBeats; ++b) {
        const std::vector<float>* nz = &noise;
        AddWrapped(
            mix, at(b + 0.5), static_cast<int>(nz->size()),
            [nz](float t) {
              const size_t i = static_cast<size_t>(t * kSr);
              // Rounding in t * kSr may reach the size, so the index is held at the last sample.
              return (*nz)[std::min(i, nz->size() - 1)] * std::exp(-t / 0.015f) * 2.f;
            },
            0.25f);
      }
      break;
    }
    case 3:
      for (const auto& e : Melody(s, 1, 0.22f, s.root + 12, s.seed)) {
        const float f = Midi(e.midi);
        AddWrapped(
            mix, at(e.beat), static_cast<int>(5.f * kSr), [=](float t) { return Bell(f, t, 2.4f); }, 0.22f);
      }
      break;
    case 4: {
      for (const auto& e : Melody(s, 2, 0.6f, s.root + 12, s.seed)) {
        const float f = Midi(e.midi);
        AddWrapped(
            mix, at(e.beat), static_cast<int>(2.5f * kSr), [=](float t) { return Koto(f, t); }, 0.55f);
      }
      for (int b = 0; b < totalBeats; b += 2) {
        AddWrapped(mix, at(b), static_cast<int>(1.2f * kSr), Taiko, 0.32f);
        // A softer extra hit at beat 7.5 of every eight leads into the next group.
        if (b % 8 == 6) AddWrapped(mix, at(b + 1.5), static_cast<int>(1.2f * kSr), Taiko, 0.2f);
      }
      break;
    }
    case 5: {
      // Arpeggios of the chord, an octave up, on every half beat.
      for (int b = 0, ci = 0; b < totalBeats; b += s.chordBeats, ++ci) {
        const auto& chord = s.chords[ci % s.chords.size()];
        for (int k = 0; k < s.chordBeats * 2; ++k) {
          // Walks up and down: 0, 1, 2, 3, 2, 1. A three-note chord has no index 3, so that step
          // wraps to its first note an octave higher.
          const int idx = (k % 6 < 4) ? k % 6 : 6 - k % 6;
          const float f =
              Midi(s.root + 12 + chord[idx % chord.size()] + (idx >= static_cast<int>(chord.size()) ? 12 : 0));
          AddWrapped(
              mix, at(b + k * 0.5), static_cast<int>(2.5f * kSr), [=](float t) { return EPiano(f, t); }, 0.28f);
          // A second copy at half gain, 9 samples late and 0.3% sharp, beats slowly against the
          // first and thickens the tone.
          AddWrapped(
              mix, at(b + k * 0.5) + 9, static_cast<int>(2.5f * kSr), [=](float t) { return EPiano(f * 1.003f, t); },
              0.14f);
        }
      }
      for (const auto& e : Melody(s, 1, 0.3f, s.root + 24, s.seed)) {
        const float f = Midi(e.midi);
        AddWrapped(
            mix, at(e.beat), static_cast<int>(3.f * kSr), [=](float t) { return Bell(f, t, 1.0f); }, 0.12f);
      }
      break;
    }
  }
  std::vector<float> out = LoopReverb(mix, track == 3 ? 0.7f : 0.4f, track == 3 ? 0.84f : 0.78f);
  LoopDcBlock(out);
  // The level is set last, because the steps before it can change the peak.
  Normalise(out, 0.7f);
  return out;
}

}  // namespace

std::vector<float> SynthMusic(int track) {
  const std::vector<int> major = {0, 2, 4, 7, 9}, minorPenta = {0, 3, 5, 7, 10}, yo = {0, 2, 5, 7, 9},
                         majorFull = {0, 2, 4, 5, 7, 9, 11};
  Song s;
  switch (track) {
    case 1:  // calm: C major, music box over pads, 72 bpm
      // Offsets below the root keep the chords close together: from note 60 these are C, A minor,
      // F and G.
      s = {72, 20, 60, major, {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}}, 8, 11};
      break;
    case 2:  // playful: F major, marimba, 112 bpm
      s = {112,
           32,
           65,
           major,
           {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {0, 4, 7}, {2, 5, 9}, {5, 9, 12}, {7, 11, 14}, {7, 11, 14}},
           4,
           22};
      break;
    case 3:  // night: A minor, low pads and sparse bells, 60 bpm
      s = {60, 16, 57, minorPenta, {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}}, 8, 33};
      break;
    case 4:  // festival: D in a Japanese yo scale, koto plucks and taiko, 96 bpm
      s = {96, 28, 62, yo, {{0, 7}, {5, 12}, {-2, 5}, {0, 7}}, 8, 44};
      break;
    default:  // dreamy: E flat, electric piano arpeggios, 84 bpm
      s = {84, 24, 63, majorFull, {{0, 4, 7, 11}, {-3, 0, 3, 7}, {-4, 0, 3, 7}, {-2, 2, 5, 8}}, 4, 55};
      break;
  }
  return Render(s, track);
}

std::vector<float> SynthWater() {
  const size_t n = static_cast<size_t>(20 * kSr);
  // Rumble and hiss of the filter's outflow, slowly breathing with whole cycles per loop.
  const std::vector<float> low = LoopNoise(n, 300, 901), mid = LoopNoise(n, 2500, 902), hi = LoopNoise(n, 7000, 903);
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const float ph = static_cast<float>(i) / n;
    // Whole cycles, 3 and 5, bring this back to its start value at the loop point; the factor
    // stays between 0.5 and 1.
    const float breathe = 0.75f + 0.25f * std::sin(kTwoPi * 3 * ph) * std::sin(kTwoPi * 5 * ph + 1.f);
    out[i] = 1.6f * low[i] + (mid[i] - low[i] * 0.5f) * 0.9f * breathe + (hi[i] - mid[i]) * 0.25f;
  }
  // Bubbles rising from the air stone: short upward chirps.
  Rng rng(904);
  for (int b = 0; b < 220; ++b) {
    const long start = static_cast<long>(rng.Float() * n);
    const float f0 = rng.Range(500, 1600), len = rng.Range(0.02f, 0.06f), gain = rng.Range(0.05f, 0.18f);
    AddWrapped(
        out, start, static_cast<int>((len * 4) * kSr),
        [=](float t) {
          // The slope of the phase is the pitch, f0 * (1 + 3t / len), so a 1000 Hz bubble has
          // climbed to 4000 Hz after len seconds.
          const float phase = kTwoPi * f0 * (t + 1.5f * t * t / len);
          return std::sin(phase) * std::exp(-t / len) * Attack(t, 0.002f);
        },
        gain);
  }
  LoopDcBlock(out);
  Normalise(out, 0.6f);
  return out;
}

std::vector<float> SynthClick() {
  const size_t n = static_cast<size_t>(0.08f * kSr);
  const std::vector<float> noise = LoopNoise(n, 4000, 77);
  std::vector<float> out(n);
  for (size_t i = 0; i < n; ++i) {
    const float t = i / kSr;
    const float env = Attack(t, 0.0008f);
    out[i] =
        env * (0.6f * std::sin(kTwoPi * 1700 * t) * std::exp(-t / 0.008f) +
               0.5f * std::sin(kTwoPi * 420 * t) * std::exp(-t / 0.012f) + 0.8f * noise[i] * std::exp(-t / 0.003f));
  }
  // The last sample is multiplied by 0 and the 64th from the end by 63/64, so playback stops
  // without a step.
  for (size_t i = 0; i < 64; ++i) out[n - 1 - i] *= i / 64.f;  // end in silence
  Normalise(out, 0.5f);
  return out;
}

std::vector<float> SynthFeed() {
  const size_t n = static_cast<size_t>(0.35f * kSr);
  const std::vector<float> noise = LoopNoise(n, 1800, 78);
  std::vector<float> out(n);
  // The pitch grows as f0 * (1 + rise * t): 320 Hz with rise 30 reaches 800 Hz after 0.05 s.
  auto bubble = [](float t, float f0, float rise, float decay) {
    // A bubble's resonance climbs as it closes: the "plop".
    const float phase = kTwoPi * f0 * (t + rise * t * t * 0.5f);
    return std::sin(phase) * std::exp(-t / decay) * Attack(t, 0.002f);
  };
  for (size_t i = 0; i < n; ++i) {
    const float t = i / kSr;
    float s = bubble(t, 320, 30, 0.05f) + 0.8f * noise[i] * std::exp(-t / 0.02f) * Attack(t, 0.001f);
    // The second bubble gets its own clock from 0.09 s, so its sine starts at zero and does not
    // click.
    if (t > 0.09f) s += 0.35f * bubble(t - 0.09f, 700, 40, 0.025f);
    out[i] = s;
  }
  for (size_t i = 0; i < 256; ++i) out[n - 1 - i] *= i / 256.f;
  Normalise(out, 0.6f);
  return out;
}

bool WriteWav(const std::vector<float>& samples, const std::string& path) {
  EnsureParentDir(path);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes: 1000 samples give 2000 data bytes, 2036 here and a
  // file of 2044.
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSampleRate);
  // Bytes per second, followed by bytes per frame and bits per sample; all three depend on the
  // sample type and must change together.
  u32(kSampleRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (float s : samples) {
    // Values beyond full scale are held at the limit instead of wrapping round; 0.5 becomes 16384.
    const int16_t v = static_cast<int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
    u16(static_cast<uint16_t>(v));
  }
  if (!out) {
    std::fprintf(stderr, "pondrel_assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool WriteSounds(const std::string& dir) {
  bool ok = WriteWav(SynthWater(), dir + "/sounds/water.wav");
  // The &= still runs its right side after a failure, so one bad file does not stop the rest.
  for (int t = 1; t <= 5; ++t) ok &= WriteWav(SynthMusic(t), dir + "/sounds/bgm" + std::to_string(t) + ".wav");
  ok &= WriteWav(SynthClick(), dir + "/sounds/click.wav");
  ok &= WriteWav(SynthFeed(), dir + "/sounds/feed.wav");
  return ok;
}

}  // namespace assets
