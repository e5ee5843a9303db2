/*
 * Paints two textures per goldfish kind: a body image that also carries the eye colours, and a fin
 * image with opacity in alpha. A kind id picks a row of kKinds and, through StyleOf, a colour
 * recipe; the painters then work texel by texel, sending body columns to PaintBodyAt and the
 * right-hand strip to EyeStrip. Patterns come from noise seeded by the id, so a kind gets the same
 * picture on every run. The painters use the id directly as an index, while KindOf clamps it
 * first.
 */
#include "assets/fish_paint.h"

#include <algorithm>
#include <cmath>

namespace assets {
namespace {

// PaintBodyAt and PaintFin both switch on this without a default, so a new value needs a case in
// each or the colour is never set.
enum class Pattern {
  Solid,     // one colour, lighter belly
  Patched,   // white base with patches of the main colour (coverage = amount)
  Calico,    // blue-grey base, red patches, black speckles
  Velvet,    // black with a bronze sheen underneath
  RedBlack,  // red with black markings
  RedCap,    // white with a red crown
};

// Patched and Calico read amount, only Calico reads speckles, and sheen acts on the body's scales
// alone.
struct Style {
  Pattern pattern;
  vec3 main;       // red, orange, yellow ...
  vec3 base;       // the second colour (white, blue-grey)
  float amount;    // patch coverage 0-1
  float speckles;  // black speckle density 0-1
  float sheen;
};

const vec3 kRed = Rgb(214, 42, 22), kDeepRed = Rgb(188, 26, 18), kOrange = Rgb(240, 118, 20),
           kYellow = Rgb(242, 190, 40), kWhite = Rgb(244, 240, 232), kPearl = Rgb(236, 238, 240),
           kBlueGrey = Rgb(128, 150, 178), kLavender = Rgb(150, 152, 190), kBlack = Rgb(22, 20, 22);

// Looked up by position, so the row order must match the id column.
const FishKind kKinds[kFishKindCount] = {
    {0, "Red&White Ryukin", Variety::Ryukin, 0.8f},     {1, "White&Red Ryukin", Variety::Ryukin, 0.8f},
    {2, "Red Ryukin", Variety::Ryukin, 0.85f},          {3, "Orange Ryukin", Variety::Ryukin, 0.85f},
    {4, "Calico Ryukin #1", Variety::Ryukin, 0.15f},    {5, "Calico Ryukin #2", Variety::Ryukin, 0.15f},
    {6, "Red&White Ranchu", Variety::Ranchu, 0.75f},    {7, "Orange Ranchu", Variety::Ranchu, 0.8f},
    {8, "Red Ranchu", Variety::Ranchu, 0.8f},           {9, "Calico Ranchu", Variety::Ranchu, 0.15f},
    {10, "Red&Black Ranchu", Variety::Ranchu, 0.6f},    {11, "Black Ranchu", Variety::Ranchu, 0.35f},
    {12, "Black Moor", Variety::Demekin, 0.3f},         {13, "Red Telescope", Variety::Demekin, 0.85f},
    {14, "Calico Telescope", Variety::Demekin, 0.15f},  {15, "Shubunkin #1", Variety::Shubunkin, 0.15f},
    {16, "Shubunkin #2", Variety::Shubunkin, 0.15f},    {17, "Shubunkin #3", Variety::Shubunkin, 0.15f},
    {18, "Shubunkin #4", Variety::Shubunkin, 0.15f},    {19, "Shubunkin #5", Variety::Shubunkin, 0.15f},
    {20, "Shubunkin #6", Variety::Shubunkin, 0.15f},    {21, "Red Oranda", Variety::Oranda, 0.85f},
    {22, "Orange Oranda", Variety::Oranda, 0.85f},      {23, "Red&White Oranda", Variety::Oranda, 0.8f},
    {24, "Black Oranda", Variety::Oranda, 0.35f},       {25, "Red Cap Oranda", Variety::Oranda, 0.7f},
    {26, "Calico Oranda", Variety::Oranda, 0.15f},      {27, "Sarasa Comet #1", Variety::Shubunkin, 0.85f},
    {28, "Sarasa Comet #2", Variety::Shubunkin, 0.85f}, {29, "Yellow Comet #3", Variety::Shubunkin, 0.9f},
    {30, "White Comet #4", Variety::Shubunkin, 0.8f},
};

// Needs an id inside kKinds, since the sheen is read from the table before the switch. The default
// branch serves id 30, the last row.
Style StyleOf(int id) {
  const float s = kKinds[id].sheen;
  switch (id) {
    case 0: return {Pattern::Patched, kRed, kWhite, 0.62f, 0, s};
    case 1: return {Pattern::Patched, kRed, kWhite, 0.28f, 0, s};
    case 2: return {Pattern::Solid, kRed, kWhite, 0, 0, s};
    case 3: return {Pattern::Solid, kOrange, kWhite, 0, 0, s};
    case 4: return {Pattern::Calico, kRed, kBlueGrey, 0.45f, 0.5f, s};
    case 5: return {Pattern::Calico, kOrange, Rgb(200, 206, 214), 0.4f, 0.45f, s};
    case 6: return {Pattern::Patched, kRed, kWhite, 0.5f, 0, s};
    case 7: return {Pattern::Solid, kOrange, kWhite, 0, 0, s};
    case 8: return {Pattern::Solid, kDeepRed, kWhite, 0, 0, s};
    case 9: return {Pattern::Calico, kRed, kBlueGrey, 0.4f, 0.55f, s};
    case 10: return {Pattern::RedBlack, kRed, kBlack, 0.35f, 0, s};
    case 11: return {Pattern::Velvet, kBlack, Rgb(96, 72, 40), 0, 0, s};
    case 12: return {Pattern::Velvet, kBlack, Rgb(70, 60, 50), 0, 0, s};
    case 13: return {Pattern::Solid, kRed, kWhite, 0, 0, s};
    case 14: return {Pattern::Calico, kRed, kBlueGrey, 0.35f, 0.6f, s};
    // Shubunkin: six calico looks, from mostly blue to mostly red, lavender and pale.
    case 15: return {Pattern::Calico, kRed, Rgb(96, 128, 176), 0.3f, 0.55f, s};
    case 16: return {Pattern::Calico, kOrange, kBlueGrey, 0.5f, 0.4f, s};
    case 17: return {Pattern::Calico, kRed, kLavender, 0.2f, 0.75f, s};
    case 18: return {Pattern::Calico, kRed, Rgb(190, 200, 212), 0.55f, 0.35f, s};
    case 19: return {Pattern::Calico, kOrange, Rgb(84, 108, 150), 0.15f, 0.85f, s};
    case 20: return {Pattern::Calico, kRed, Rgb(140, 170, 196), 0.7f, 0.3f, s};
    case 21: return {Pattern::Solid, kRed, kWhite, 0, 0, s};
    case 22: return {Pattern::Solid, kOrange, kWhite, 0, 0, s};
    case 23: return {Pattern::Patched, kRed, kWhite, 0.5f, 0, s};
    case 24: return {Pattern::Velvet, kBlack, Rgb(84, 70, 56), 0, 0, s};
    case 25: return {Pattern::RedCap, kRed, kPearl, 0, 0, s};
    case 26: return {Pattern::Calico, kRed, kBlueGrey, 0.4f, 0.5f, s};
    case 27: return {Pattern::Patched, kRed, kWhite, 0.55f, 0, s};
    case 28: return {Pattern::Patched, kRed, kWhite, 0.38f, 0, s};
    case 29: return {Pattern::Solid, kYellow, Rgb(250, 236, 190), 0, 0, s};
    default: return {Pattern::Solid, kPearl, kWhite, 0, 0, s};
  }
}

// A point of the body texture on a unit-ish cylinder, so noise is seamless around the body.
vec3 Cyl(float u, float v, float scale) {
  // One turn of v closes the circle, so v = 0 and v = 1 land on the same point and noise read
  // there shows no seam along the belly.
  const float a = 2 * kPi * v;
  return vec3(u * 2.2f, std::cos(a) * 0.55f, std::sin(a) * 0.55f) * scale;
}

// Scales: offset rows of rounded scales; returns (centre brightness -1..1, rim darkness 0..1).
vec3 ScaleAt(float u, float v) {
  const float cols = 34, rows = 44;
  float x = u * cols, y = v * rows;
  const int col = static_cast<int>(std::floor(x));
  if (col % 2) y += 0.5f;
  // Odd columns can reach row 44 near v = 1 (v = 0.99 gives 43.56 + 0.5 = 44.06). The hash below
  // folds that back to row 0, so a scale lying across the belly seam gets one brightness.
  const int row = static_cast<int>(std::floor(y));
  const float fx = x - col, fy = y - row;
  // Each scale overlaps the one behind: the visible part is a crescent open towards the tail.
  const float d = std::sqrt((fx - 0.15f) * (fx - 0.15f) * 0.8f + (fy - 0.5f) * (fy - 0.5f));
  const float rim = Smoothstep(0.42f, 0.56f, d);
  const float centre = 1 - Smoothstep(0.0f, 0.5f, d);
  // Scales catch the light one by one: a brightness of its own per scale.
  const float own =
      Hash01(col, ((row % static_cast<int>(rows)) + static_cast<int>(rows)) % static_cast<int>(rows), 11, 4242);
  return vec3(centre * 2 - 1, rim, own);
}

// Lays down the pattern colour first, then multiplies or adds gills, lips, scales, lateral lines
// and mottling over it, so these details work with every pattern. Expects u no greater than
// kBodyUEnd, which keeps t within 0-1.
vec3 PaintBodyAt(int id, const Style& st, float u, float v) {
  // Kinds sit 977 apart, more than the largest offset used below (2 for the layer plus 303 for the
  // fourth octave), so no two kinds share a noise layer.
  const uint32_t seed = 90000u + static_cast<uint32_t>(id) * 977u;
  const Variety var = kKinds[id].variety;
  const float t = u / kBodyUEnd;
  const float backness = 0.5f + 0.5f * -std::cos(2 * kPi * v);  // 1 on the back, 0 on the belly
  const vec3 c = Cyl(t, v, 1);
  vec3 col;
  switch (st.pattern) {
    case Pattern::Solid: {
      col = Mix(Mix(st.main, st.base, 0.25f), st.main, Smoothstep(0.0f, 0.55f, backness));
      col = Mix(col, st.main * 0.82f, Smoothstep(0.75f, 1.0f, backness) * 0.6f);
      break;
    }
    case Pattern::Patched: {
      const float n = Fbm3(c.x * 2.2f, c.y * 2.2f, c.z * 2.2f, seed, 4);
      // Raises the noise on the back and lowers it on the belly, so the colour gathers on top.
      // With amount 0.62 the bias is 0.247 on the back and -0.103 below, so patches start at noise
      // 0.233 and 0.583.
      const float bias = (backness - 0.5f) * 0.35f + (st.amount - 0.5f) * 0.6f;
      const float m = Smoothstep(0.48f, 0.53f, n + bias);
      col = Mix(st.base, st.main, m);
      break;
    }
    case Pattern::Calico: {
      // Nacreous base with blue showing through, patches of red, and black speckles on top.
      const float shade = Fbm3(c.x * 3, c.y * 3, c.z * 3, seed + 1, 3);
      col = Mix(st.base * 1.05f, Rgb(236, 236, 240), Smoothstep(0.35f, 0.9f, shade) * (1 - backness) * 0.8f);
      col = Mix(col, st.base * 0.8f, Smoothstep(0.5f, 0.8f, shade) * backness * 0.6f);
      const float r =
          Fbm3(c.x * 2.4f, c.y * 2.4f, c.z * 2.4f, seed + 2, 4) + (backness - 0.5f) * 0.2f + (st.amount - 0.5f) * 0.5f;
      col = Mix(col, st.main, Smoothstep(0.5f, 0.56f, r) * 0.95f);
      const float sp = Fbm3(c.x * 14, c.y * 14, c.z * 14, seed + 3, 2);
      const float cluster = Fbm3(c.x * 2.5f, c.y * 2.5f, c.z * 2.5f, seed + 4, 2);
      // A speckle needs both the fine noise and the coarse cluster noise to pass, which groups
      // speckles instead of spreading them evenly. A higher density lowers both thresholds: at 0.5
      // the fine one starts at 0.54 and the cluster one at 0.35.
      const float black = Smoothstep(0.6f - st.speckles * 0.12f, 0.64f - st.speckles * 0.12f, sp) *
                          Smoothstep(0.45f - st.speckles * 0.2f, 0.6f - st.speckles * 0.2f, cluster);
      col = Mix(col, kBlack, black * 0.92f);
      break;
    }
    case Pattern::Velvet: {
      col = Mix(st.base, st.main, Smoothstep(0.05f, 0.45f, backness));
      break;
    }
    case Pattern::RedBlack: {
      col = Mix(Mix(st.main, kWhite, 0.2f), st.main, Smoothstep(0.0f, 0.4f, backness));
      // The backness term lets black start at noise 0.4 on the back but only at 0.6 on the belly.
      const float n = Fbm3(c.x * 2.6f, c.y * 2.6f, c.z * 2.6f, seed, 4) + backness * 0.2f;
      col = Mix(col, kBlack, Smoothstep(0.6f, 0.66f, n) * 0.9f);
      break;
    }
    case Pattern::RedCap: {
      col = Mix(st.base, kWhite, 1 - backness);
      // Takes u, not t: BodyPoint queries the same mask with t * kBodyUEnd, so the red lies where
      // the head growth is raised.
      const float cap = HoodMask(var, u, v);
      col = Mix(col, st.main, Smoothstep(0.35f, 0.5f, cap));
      break;
    }
  }
  // Head: the snout and gill covers are a touch darker, the lips pink-red on pale fish.
  const float gill = std::exp(-std::pow((t - 0.27f) / 0.018f, 2.f)) * (1 - backness * 0.5f);
  col *= 1 - gill * 0.18f;
  if (t < 0.04f) col = Mix(col, Mix(col, Rgb(190, 70, 60), 0.6f), 1 - t / 0.04f);
  // Scales: visible rims everywhere; metallic kinds also flash in the scale centres.
  const vec3 sc = ScaleAt(u, v);
  // Keeps scales off the head: none before t = 0.1, full from 0.22, fading out again over the last
  // 3% at the tail root.
  const float scaleArea = Smoothstep(0.1f, 0.22f, t) * (1 - Smoothstep(0.97f, 1.0f, t));
  const float rim = sc.y * scaleArea * (0.015f + 0.045f * st.sheen);
  col *= 1 - rim;
  // The per-scale value shifts brightness either way, and the max confines that shift to the
  // scale's centre.
  col += vec3((sc.x * 0.015f + (sc.z - 0.5f) * 0.14f * std::max(0.f, sc.x)) * st.sheen * scaleArea);
  // Lateral line along each flank.
  for (float lv : {0.28f, 0.72f}) {
    // This sine bends the line slightly along the body; the faster sine of u below breaks it into
    // dashes about 5 texels apart.
    const float centreV = lv + 0.03f * std::sin(t * 3);
    const float line = std::exp(-std::pow((v - centreV) / 0.006f, 2.f)) * Smoothstep(0.28f, 0.35f, t) *
                       (0.5f + 0.5f * std::sin(u * 300));
    col *= 1 - line * 0.12f;
  }
  // Fine mottling so that large areas are not flat.
  col *= 0.94f + 0.12f * Fbm3(c.x * 24, c.y * 24, c.z * 24, seed + 9, 2);
  return glm::clamp(col, vec3(0), vec3(1));
}

// Here v runs outward from the pupil, not around the body. At v = 0.31 the iris is halfway through
// its fade, at 0.875 of its colour; at 0.4 it switches to the eyeball without a blend.
vec3 EyeStrip(int id, float v) {
  const Style st = StyleOf(id);
  const bool dark = st.pattern == Pattern::Velvet;
  const vec3 iris = dark ? Rgb(60, 50, 36) : Rgb(214, 170, 70);
  const vec3 ball = dark ? Rgb(40, 36, 34) : Rgb(196, 186, 168);
  if (v < 0.2f) return Mix(Rgb(6, 6, 8), Rgb(16, 14, 16), v / 0.2f);
  if (v < 0.22f) return Mix(Rgb(16, 14, 16), iris, (v - 0.2f) / 0.02f);
  if (v < 0.4f) return Mix(iris, iris * 0.75f, (v - 0.22f) / 0.18f);
  return Mix(ball, ball * 0.7f, Smoothstep(0.4f, 1.f, v));
}

}  // namespace

const FishKind& KindOf(int id) {
  return kKinds[std::clamp(id, 0, kFishKindCount - 1)];
}

Image PaintBody(int id) {
  const Style st = StyleOf(id);
  Image img(kBodyTextureSize, kBodyTextureSize, vec4(1));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const float u = (x + 0.5f) / img.width(), v = (y + 0.5f) / img.height();
      vec3 col;
      // The split lies midway in the gap, at u = 0.93, so columns 0-237 are body and 238-255 eye.
      // Columns 236 and 237 lie past kBodyUEnd and repeat the tail root colour through the min, a
      // margin that helps keep eye colours off the tail under texture filtering.
      if (u >= (kBodyUEnd + kEyeU0) * 0.5f)
        col = EyeStrip(id, v);
      else
        col = PaintBodyAt(id, st, std::min(u, kBodyUEnd), v);
      img.at(x, y) = vec4(col, 1);
    }
  return img;
}

Image PaintFin(int id) {
  const Style st = StyleOf(id);
  const uint32_t seed = 50000u + static_cast<uint32_t>(id) * 131u;
  Image img(kFinTextureSize, kFinTextureSize);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const float r = (x + 0.5f) / img.width();  // base -> edge
      const float s = (y + 0.5f) / img.height();
      const float n = Fbm2(r * 3, s * 5, seed, 4);
      vec3 col;
      switch (st.pattern) {
        case Pattern::Solid: col = Mix(st.main, Mix(st.main, st.base, 0.35f), Smoothstep(0.4f, 1.f, r)); break;
        case Pattern::Patched:
        case Pattern::RedCap: {
          // RedCap's -1 keeps the sum below 0.5, so those fins stay in the base colour. For
          // Patched with amount 0.62, patches start at noise 0.38 at the fin base and 0.63 at the
          // edge, so they thin outwards.
          const float m =
              Smoothstep(0.5f, 0.56f, n + (st.pattern == Pattern::RedCap ? -1.f : st.amount - 0.5f) - r * 0.25f);
          col = Mix(st.base, st.main, m);
          break;
        }
        case Pattern::Calico: {
          col = Mix(Mix(st.base, kWhite, 0.45f), st.main,
                    Smoothstep(0.52f, 0.6f, n + st.amount * 0.3f - r * 0.2f) * 0.9f);
          const float sp = Fbm2(r * 22, s * 30, seed + 3, 2);
          col = Mix(col, kBlack, Smoothstep(0.62f - st.speckles * 0.1f, 0.66f - st.speckles * 0.1f, sp) * 0.85f);
          break;
        }
        case Pattern::Velvet: col = Mix(st.main, st.base * 0.6f, r * 0.3f); break;
        case Pattern::RedBlack: {
          col = Mix(st.main, kBlack, Smoothstep(0.55f, 0.85f, r + (n - 0.5f) * 0.6f));
          break;
        }
      }
      // Fin rays: fine streaks from base to edge, branching towards the edge.
      const float rays = 0.5f + 0.5f * std::cos(s * 2 * kPi * (18 + 10 * r));
      col *= 0.9f + 0.1f * rays;
      // Mix works on vec3, so the scalar is spread over three components and one is read back.
      // Opacity falls from 0.95 to 0.42 at the edge; Velvet's extra 0.12 would give 1.07 at the
      // base, hence the cap.
      float alpha = Mix(vec3(0.95f), vec3(0.42f), Smoothstep(0.15f, 1.f, r)).x;
      if (st.pattern == Pattern::Velvet) alpha = std::min(1.f, alpha + 0.12f);
      alpha *= 0.9f + 0.1f * rays;
      img.at(x, y) = vec4(glm::clamp(col, vec3(0), vec3(1)), alpha);
    }
  return img;
}

}  // namespace assets
