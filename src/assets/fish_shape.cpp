/*
 * Gives the geometry of a goldfish body as numbers: outline, surface points and skin weights.
 * ShapeOf fills a list of stations for a variety, Interp reads a cross-section between two of
 * them, and BodyPoint turns that into a 3D point and adds the head growth. ChainWeights works
 * apart from these, from a z position and the skeleton's joints, and SetWeights normalises weights
 * and stores them per vertex.
 */
#include "assets/fish_shape.h"

#include <algorithm>
#include <cmath>

namespace assets::fishbody {

Shape ShapeOf(Variety v) {
  // Station values are t, up, down, width. t must rise from 0 to 1, because Interp scans in order
  // and divides by the gap between neighbours. A variety without a case would leave the list
  // empty, yet Interp reads front() unconditionally.
  Shape s;
  switch (v) {
    case Variety::Shubunkin:  // slender torpedo, about 3.3 times as long as deep
      s.stations = {{0, .003f, .003f, .003f},       {.08f, .0075f, .0068f, .0062f}, {.22f, .0128f, .0105f, .0098f},
                    {.4f, .0152f, .0122f, .0112f},  {.6f, .0128f, .0105f, .0094f},  {.8f, .0082f, .0072f, .0060f},
                    {.93f, .0052f, .0050f, .0036f}, {1, .0046f, .0046f, .0031f}};
      s.zTail = -0.048f;
      s.eyeT = 0.13f;
      break;
    case Variety::Ryukin:  // short pointed head, steep shoulder hump, deep body
      s.stations = {{0, .0028f, .0028f, .0028f},    {.08f, .0085f, .0072f, .0068f}, {.2f, .0195f, .0135f, .0122f},
                    {.36f, .0275f, .0195f, .0158f}, {.52f, .0272f, .0215f, .0162f}, {.72f, .0185f, .0165f, .0118f},
                    {.9f, .0078f, .0075f, .0052f},  {1, .0050f, .0050f, .0036f}};
      s.zTail = -0.036f;
      s.eyeT = 0.13f;
      break;
    case Variety::Ranchu:  // egg shaped, broad, smooth back without a dorsal fin
      s.stations = {{0, .0050f, .0050f, .0062f},    {.08f, .0118f, .0105f, .0135f}, {.25f, .0185f, .0175f, .0192f},
                    {.45f, .0205f, .0195f, .0200f}, {.65f, .0170f, .0168f, .0160f}, {.85f, .0098f, .0095f, .0085f},
                    {1, .0050f, .0050f, .0042f}};
      s.zSnout = 0.045f;
      s.zTail = -0.034f;
      s.hood = 0.0065f;
      s.hoodReach = 0.3f;
      s.dorsal = false;
      s.eyeT = 0.17f;
      break;
    case Variety::Demekin:  // round body, protruding telescope eyes
      s.stations = {{0, .0035f, .0035f, .0040f},    {.08f, .0105f, .0095f, .0098f}, {.25f, .0195f, .0172f, .0152f},
                    {.45f, .0222f, .0198f, .0165f}, {.65f, .0180f, .0165f, .0128f}, {.85f, .0095f, .0090f, .0065f},
                    {1, .0050f, .0050f, .0038f}};
      s.zTail = -0.036f;
      s.telescope = true;
      s.eyeT = 0.15f;
      break;
    case Variety::Oranda:  // egg body with a hood over head and cheeks, tall dorsal fin
      s.stations = {{0, .0040f, .0040f, .0045f},    {.08f, .0112f, .0098f, .0110f}, {.25f, .0205f, .0178f, .0165f},
                    {.45f, .0228f, .0200f, .0175f}, {.65f, .0188f, .0170f, .0135f}, {.85f, .0098f, .0092f, .0068f},
                    {1, .0050f, .0050f, .0038f}};
      s.zTail = -0.038f;
      s.hood = 0.0062f;
      s.hoodReach = 0.3f;
      s.eyeT = 0.17f;
      break;
  }
  return s;
}

Station Interp(const Shape& s, float t) {
  const auto& st = s.stations;
  if (t <= st.front().t) return st.front();
  for (size_t i = 1; i < st.size(); ++i)
    if (t <= st[i].t) {
      // The linear 40% keeps the outline from flattening at the stations, which pure smoothing
      // would do. A quarter of the way between two stations k is 0.156 * 0.6 + 0.25 * 0.4, about
      // 0.19.
      const float k = Smoothstep(0, 1, (t - st[i - 1].t) / (st[i].t - st[i - 1].t)) * 0.6f +
                      (t - st[i - 1].t) / (st[i].t - st[i - 1].t) * 0.4f;
      return {t, st[i - 1].up + (st[i].up - st[i - 1].up) * k, st[i - 1].down + (st[i].down - st[i - 1].down) * k,
              st[i - 1].width + (st[i].width - st[i - 1].width) * k};
    }
  return st.back();
}

void ChainWeights(const Skeleton& sk, float z, std::array<uint8_t, 4>& j, vec4& w) {
  // Listed front to back by z, so the head comes before the root, unlike in the enum.
  static const Joint chain[] = {kHead, kRoot, kSpine1, kSpine2, kTailRoot, kTail, kTailTip};
  j = {0, 0, 0, 0};
  w = vec4(0);
  const int n = 7;
  if (z >= sk.z[chain[0]]) {
    j[0] = chain[0];
    w[0] = 1;
    return;
  }
  for (int i = 0; i + 1 < n; ++i) {
    const float za = sk.z[chain[i]], zb = sk.z[chain[i + 1]];
    if (z <= za && z >= zb) {
      // With joints at 0.02 and -0.01 and z = 0.01, k is 1/3, so the front joint gets 2/3 of the
      // weight.
      const float k = (za - z) / (za - zb);
      j[0] = static_cast<uint8_t>(chain[i]);
      j[1] = static_cast<uint8_t>(chain[i + 1]);
      w[0] = 1 - k;
      w[1] = k;
      return;
    }
  }
  j[0] = chain[n - 1];
  w[0] = 1;
}

void SetWeights(Mesh& m, int v, std::array<uint8_t, 4> j, vec4 w) {
  const float sum = w.x + w.y + w.z + w.w;
  // Divides by the sum, so the weights must not add up to zero.
  w /= sum;
  // Only the size of joints is tested, so both arrays must be kept at equal length.
  if (static_cast<int>(m.joints.size()) <= v) {
    m.joints.resize(v + 1);
    m.weights.resize(v + 1);
  }
  m.joints[v] = j;
  m.weights[v] = w;
}

vec3 BodyPoint(const Shape& s, Variety var, float t, float a, uint32_t seed) {
  const Station st = Interp(s, t);
  const float c = -std::cos(a), sn = std::sin(a);
  const float y = c > 0 ? c * st.up : c * st.down;
  // A fuller cross-section than an ellipse: goldfish are boxy along the flanks.
  const float full = std::pow(std::fabs(sn), 0.85f) * (sn < 0 ? -1.f : 1.f);
  vec3 p(-full * st.width, y, s.zSnout + (s.zTail - s.zSnout) * t);
  if (s.hood > 0) {
    float mask = HoodMask(var, t * kBodyUEnd, a / (2 * kPi));
    // The eyes sit in hollows of the growth, so keep it off them.
    const float v = a / (2 * kPi);
    const float eyeV = std::fabs(v - 0.302f) < std::fabs(v - 0.698f) ? 0.302f : 0.698f;
    // Removes the growth fully at the eye centre; 0.06 away along t, 1 - 1/e or about 63% of it
    // remains.
    mask *= 1 - std::exp(-(std::pow((t - s.eyeT) / 0.06f, 2.f) + std::pow((v - eyeV) / 0.07f, 2.f)));
    if (mask > 0) {
      // Lumpy growth: bumps of a few millimetres, strongest on the crown.
      const float bumps = 0.55f + 0.45f * Fbm3(p.x * 900, p.y * 900, p.z * 900, seed, 2);
      // Below the axis the y part drops to a constant, so the cheeks swell mostly sideways and
      // forwards; the constants also keep the vector from being zero.
      const vec3 out = glm::normalize(vec3(p.x, std::max(p.y, 0.f) * 1.4f + 0.002f, 0.004f));
      // At full mask the push ranges from 55% to 100% of hood, 0.0034 to 0.0062 for Oranda.
      p += out * (s.hood * mask * bumps);
    }
  }
  return p;
}

}  // namespace assets::fishbody
