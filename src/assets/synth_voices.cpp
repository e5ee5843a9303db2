/*
 * Voices are functions of the time in seconds since their note began, and AddWrapped samples them
 * into a circular buffer. The filters then work on the whole loop: they run round it twice with
 * their state kept, and only the second round is stored, so the first sample already follows from
 * the last. Voices with a `dur` argument keep sounding after it, so the length given to AddWrapped
 * has to leave room for the release.
 */
#include "assets/synth_voices.h"

#include <cmath>

namespace assets::synth {

float Midi(float note) {
  // Note 69 is 440 Hz and 12 notes make an octave, so note 57 gives 220 Hz.
  return 440.f * std::pow(2.f, (note - 69.f) / 12.f);
}

void AddWrapped(std::vector<float>& buf, long start, int length, const std::function<float(float)>& voice, float gain) {
  const long n = static_cast<long>(buf.size());
  // The second modulo handles negative starts: in a buffer of 100, position -3 becomes 97. A voice
  // longer than the buffer wraps repeatedly and adds onto itself. The buffer must not be empty.
  for (int i = 0; i < length; ++i) buf[static_cast<size_t>(((start + i) % n + n) % n)] += gain * voice(i / kSr);
}

float Attack(float t, float a) {
  return t < a ? t / a : 1.f;
}

float Bell(float f, float t, float decay) {
  static const float ratio[] = {1.f, 2.756f, 5.404f, 8.933f}, amp[] = {1.f, 0.45f, 0.22f, 0.1f},
                     dec[] = {1.f, 0.55f, 0.3f, 0.18f};
  float s = 0;
  // Partials stop at 9500 Hz, below half the sample rate (11025 Hz), beyond which they would fold
  // back as false tones. At f = 2000 only the first two sound, as the third would be at 10808 Hz.
  for (int k = 0; k < 4 && f * ratio[k] < 9500.f; ++k)
    s += amp[k] * std::sin(kTwoPi * f * ratio[k] * t) * std::exp(-t / (decay * dec[k]));
  return s * Attack(t, 0.004f) * 0.5f;
}

float Marimba(float f, float t) {
  return (std::sin(kTwoPi * f * t) * std::exp(-t / 0.38f) +
          (f * 3.93f < 9500.f ? 0.25f * std::sin(kTwoPi * f * 3.93f * t) * std::exp(-t / 0.05f) : 0.f)) *
         Attack(t, 0.003f) * 0.6f;
}

float Tri(float phase) {
  const float x = phase - std::floor(phase);
  // Falls from 1 at phase 0 to -1 at 0.5 and climbs back.
  return 4 * std::fabs(x - 0.5f) - 1;
}

float Pad(float f, float t, float dur) {
  const float env = std::min(1.f, t / 0.9f) * (t > dur ? std::exp(-(t - dur) / 0.9f) : 1.f);
  const float s = Tri(f * t) + Tri(f * 1.004f * t + 0.3f) + 0.6f * Tri(f * 0.5f * 0.998f * t + 0.6f);
  return s * env * 0.16f;
}

float Bass(float f, float t, float dur) {
  const float env =
      Attack(t, 0.01f) * (0.6f + 0.4f * std::exp(-t / 0.25f)) * (t > dur ? std::exp(-(t - dur) / 0.06f) : 1.f);
  return (std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * 2 * f * t)) * env * 0.5f;
}

float EPiano(float f, float t) {
  // The modulation depth fades faster than the note itself, so the tone starts bright and mellows.
  const float index = 1.8f * std::exp(-t / 0.45f);
  const float mod = std::sin(kTwoPi * f * t);
  const float tine = 0.12f * std::sin(kTwoPi * f * 14.f * t) * std::exp(-t / 0.03f);
  return (std::sin(kTwoPi * f * t + index * mod) + tine) * std::exp(-t / 1.4f) * Attack(t, 0.003f) * 0.45f;
}

float Taiko(float t) {
  const float f = 55.f + 75.f * std::exp(-t / 0.05f);
  // This is the integral of a pitch falling from 130 Hz to 55 Hz. Multiplying the momentary pitch
  // by t instead would give a different sweep.
  const float phase = kTwoPi * (55.f * t + 75.f * 0.05f * (1 - std::exp(-t / 0.05f)));
  (void)f;
  return std::sin(phase) * std::exp(-t / 0.32f) * Attack(t, 0.002f) * 0.9f;
}

float Koto(float f, float t) {
  const float bend = 1 + 0.012f * std::exp(-t / 0.04f);
  float s = 0;
  for (int n = 1; n <= 8 && f * n < 9500.f; ++n)
    s += std::sin(kTwoPi * f * n * bend * t * (1 + 0.0004f * n * n)) * std::exp(-t * (1.1f + 1.1f * n)) /
         std::pow(float(n), 1.1f);
  return s * Attack(t, 0.0015f) * 0.5f;
}

std::vector<float> LoopReverb(const std::vector<float>& dry, float wet, float feedback) {
  const int combs[] = {1116, 1188, 1277, 1356}, allpass[] = {556, 441};
  std::vector<std::vector<float>> cb, ab;
  for (int d : combs) cb.emplace_back(d / 2, 0.f);
  for (int d : allpass) ab.emplace_back(d / 2, 0.f);
  std::vector<size_t> ci(4, 0), ai(2, 0);
  std::vector<float> lp(4, 0.f);
  std::vector<float> out(dry.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < dry.size(); ++i) {
      const float x = dry[i];
      float s = 0;
      for (int k = 0; k < 4; ++k) {
        const float y = cb[k][ci[k]];
        // A low-pass inside the feedback path makes each repeat duller than the last. Its gain for
        // steady input is 0.7 / (1 - 0.3) = 1, so a feedback below 1 lets the tail die away.
        lp[k] = y * 0.7f + lp[k] * 0.3f;
        cb[k][ci[k]] = x + lp[k] * feedback;
        ci[k] = (ci[k] + 1) % cb[k].size();
        s += y;
      }
      s *= 0.25f;
      for (int k = 0; k < 2; ++k) {
        const float b = ab[k][ai[k]];
        ab[k][ai[k]] = s + b * 0.5f;
        ai[k] = (ai[k] + 1) % ab[k].size();
        s = b - s * 0.5f;
      }
      if (pass == 1) out[i] = x + wet * s;
    }
  return out;
}

void LoopDcBlock(std::vector<float>& buf) {
  float x1 = 0, y1 = 0;
  std::vector<float> out(buf.size());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < buf.size(); ++i) {
      // Only changes between samples pass, so a steady level decays to nothing. x1 and y1 carry
      // over between rounds, which joins the loop's end to its start.
      const float y = buf[i] - x1 + 0.995f * y1;
      x1 = buf[i];
      y1 = y;
      if (pass == 1) out[i] = y;
    }
  // Results go to a separate buffer because the second round must read the unfiltered input again.
  buf.swap(out);
}

void Normalise(std::vector<float>& buf, float peak) {
  float m = 0;
  for (float s : buf) m = std::max(m, std::fabs(s));
  // A silent buffer is left as it is, since scaling it would divide by zero.
  if (m > 0)
    for (float& s : buf) s *= peak / m;
}

std::vector<float> LoopNoise(size_t n, float cutoffHz, uint64_t seed) {
  Rng rng(seed);
  std::vector<float> white(n);
  // The noise is drawn once and read in both rounds; fresh values in the second would break the
  // join.
  for (auto& s : white) s = rng.Range(-1, 1);
  const float a = std::exp(-kTwoPi * cutoffHz / kSr);
  std::vector<float> out(n);
  float y = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < n; ++i) {
      y = a * y + (1 - a) * white[i];
      if (pass == 1) out[i] = y;
    }
  return out;
}

}  // namespace assets::synth
