/*
 * Generates the tank's decorations, plants and food as meshes built from numbers and noise, and
 * writes them beside the painted backgrounds and substrates. The builders add tubes, rocks and
 * strips to one mesh, and Wrap then rests it on the floor and turns it into a one-node model.
 * WriteDressing builds each decoration and plant twice, once for the model file and once for its
 * thumbnail, so a builder must give the same shape on every call. Fixed noise seeds and a
 * generator seeded from the plant number serve that.
 */
#include "assets/dressing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "assets/raster.h"

namespace assets {
namespace {

// A tube along a polyline with a radius per point, capped at both ends. Rings use parallel-transported frames
// so the surface does not twist.
void AddTube(Mesh& m, const std::vector<vec3>& path, const std::vector<float>& radius, int segs,
             const std::function<vec3(const vec3&, float)>& color) {
  // The path needs at least two points, neighbours must differ, and radius needs an entry for each
  // point; otherwise the normalizing, the division by size() - 1 or the indexing below breaks.
  vec3 t0 = glm::normalize(path[1] - path[0]);
  // The first normal comes from a cross product with the y axis, which shrinks to nothing as the
  // path turns vertical. Steep paths such as the hornwort stems therefore start from the x axis.
  vec3 n = std::fabs(t0.y) < 0.9f ? glm::normalize(glm::cross(t0, vec3(0, 1, 0))) : vec3(1, 0, 0);
  std::vector<std::vector<int>> rings;
  for (size_t i = 0; i < path.size(); ++i) {
    const vec3 t = glm::normalize(i + 1 < path.size() ? path[i + 1] - path[i] : path[i] - path[i - 1]);
    // Carries the previous ring's normal over by removing its part along the new tangent. Starting
    // from a fixed axis at each ring could make the frame jump and twist the wall.
    n = glm::normalize(n - t * glm::dot(n, t));
    const vec3 b = glm::cross(t, n);
    std::vector<int> ring;
    // The first and last vertices of a ring share a place but have u = 0 and u = 1, so the texture
    // closes without running backwards over the last quad. Twelve segments therefore make 13
    // vertices.
    for (int k = 0; k <= segs; ++k) {
      const float a = 2 * kPi * k / segs;
      const vec3 p = path[i] + (n * std::cos(a) + b * std::sin(a)) * radius[i];
      ring.push_back(m.AddVertex(p, vec2(static_cast<float>(k) / segs, static_cast<float>(i) / (path.size() - 1)),
                                 color(p, static_cast<float>(i) / (path.size() - 1))));
    }
    rings.push_back(ring);
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    for (int k = 0; k < segs; ++k) m.AddQuad(rings[i][k], rings[i][k + 1], rings[i + 1][k + 1], rings[i + 1][k]);
  const int c0 = m.AddVertex(path.front(), vec2(0.5f, 0), color(path.front(), 0));
  const int c1 = m.AddVertex(path.back(), vec2(0.5f, 1), color(path.back(), 1));
  // The two fans run in opposite orders so that each cap faces away from the tube.
  for (int k = 0; k < segs; ++k) {
    m.AddTriangle(c0, rings.front()[k + 1], rings.front()[k]);
    m.AddTriangle(c1, rings.back()[k], rings.back()[k + 1]);
  }
}

// A rock: a sphere pushed out by noise, squashed, coloured by its own relief.
void AddRock(Mesh& m, const vec3& centre, const vec3& radii, float roughness, float ridged, uint32_t seed,
             const vec3& colA, const vec3& colB) {
  // The sphere is shaped in a mesh of its own, so the loop below cannot touch what m already
  // holds.
  Mesh s;
  AddSphere(s, vec3(0), vec3(1), 14, 22, vec3(1));
  for (size_t i = 0; i < s.positions.size(); ++i) {
    const vec3 d = glm::normalize(s.positions[i]);
    // The noise depends on the direction alone, so vertices at the same spot move together and the
    // surface does not crack open.
    float nz = Fbm3(d.x * 1.8f + 5, d.y * 1.8f, d.z * 1.8f, seed, 4);
    // Folds the noise so that 0.5 becomes a crest of 1 while 0 and 1 both become 0; ridged says
    // how much of the fold to mix in. The vec3 wrapping only serves to call the colour Mix on a
    // single number.
    if (ridged > 0) nz = Mix(vec3(nz), vec3(1 - std::fabs(nz * 2 - 1)), ridged).x;
    // Noise of 0.5 keeps the plain radius. With roughness 0.28, noise of 0 gives 0.72 and noise of
    // 1 gives 1.28.
    const float r = 1 + roughness * (nz - 0.5f) * 2;
    s.positions[i] = centre + d * radii * r;
    const float speck = Hash01(static_cast<int>(i), 3, 0, seed);
    vec3 col = Mix(colA, colB, Smoothstep(0.35f, 0.75f, nz));
    // Squaring makes bright specks rarer than dark ones: a speck of 0.5 gives a factor of 0.925,
    // and only 1 reaches 1.15.
    col *= 0.85f + 0.3f * speck * speck;
    s.colors[i] = col;
  }
  m.Append(s);
}

void SitOnFloor(Mesh& m) {
  // An empty mesh leaves lo at its start value, which does no harm as the second loop then has
  // nothing to move.
  float lo = 1e9f;
  for (const vec3& p : m.positions) lo = std::min(lo, p.y);
  for (vec3& p : m.positions) p.y -= lo;
}

// Takes the mesh by value, so the caller's copy keeps its position. Mesh and material are both
// index 0 because the model starts empty; the root node must name the mesh to place it in the
// model.
Model Wrap(const std::string& name, Mesh mesh, bool doubleSided) {
  Model model;
  model.materials.push_back({name, vec4(1), 0.f, 0.8f, doubleSided, false});
  mesh.name = name;
  mesh.material = 0;
  SitOnFloor(mesh);
  mesh.ComputeNormals();
  model.meshes.push_back(mesh);
  const int root = model.AddNode(name, -1);
  model.nodes[root].mesh = 0;
  return model;
}

// A thin double-sided strip (a leaf or a needle) along a path, as wide as `width` at each point.
void AddStrip(Mesh& m, const std::vector<vec3>& path, const std::vector<float>& width, const vec3& across,
              const std::function<vec3(float, float)>& color) {
  std::vector<int> prevL, prevR;
  for (size_t i = 0; i < path.size(); ++i) {
    const float s = static_cast<float>(i) / (path.size() - 1);
    // The vector across must have length 1 for width to be the real width, and the path needs two
    // points or more, since s divides by size() - 1.
    const vec3 l = path[i] - across * (width[i] * 0.5f), r = path[i] + across * (width[i] * 0.5f);
    const int a = m.AddVertex(l, vec2(0, s), color(s, 0)), b = m.AddVertex(r, vec2(1, s), color(s, 1));
    if (i > 0) m.AddQuad(prevL[0], prevR[0], b, a);
    prevL = {a};
    prevR = {b};
  }
}

}  // namespace

Model BuildDeco(int deco) {
  Mesh m;
  switch (deco) {
    case 1: {  // rounded stones: a small cluster of smooth river stones
      Rng rng(101);
      const vec3 cols[] = {Rgb(150, 144, 134), Rgb(120, 110, 98), Rgb(176, 170, 160), Rgb(96, 92, 90),
                           Rgb(160, 140, 116)};
      const vec3 at[] = {{0, 0, 0}, {0.09f, 0, 0.04f}, {-0.08f, 0, 0.05f}, {0.03f, 0, -0.07f}, {-0.02f, 0.05f, 0.0f}};
      const vec3 rad[] = {
          {.07f, .045f, .06f}, {.05f, .032f, .045f}, {.045f, .03f, .04f}, {.055f, .035f, .04f}, {.04f, .028f, .035f}};
      for (int i = 0; i < 5; ++i) {
        const vec3 c = cols[i];
        // Each centre is lifted by three quarters of its stone's height radius, so the stones
        // reach a little below y = 0: about 0.011 for the first, whose radius is 0.045. Wrap later
        // lifts the whole cluster by its lowest point. The seed differs per stone, so no two share
        // a relief.
        AddRock(m, at[i] + vec3(0, rad[i].y * 0.75f, 0), rad[i], 0.08f, 0, 200 + i, c * 0.85f, c * 1.1f);
      }
      (void)rng;
      break;
    }
    case 2: {  // black rocks: jagged dark stones with pale veins
      AddRock(m, vec3(0, 0.1f, 0), vec3(0.07f, 0.13f, 0.06f), 0.28f, 0.8f, 301, Rgb(30, 30, 34), Rgb(92, 90, 96));
      AddRock(m, vec3(0.09f, 0.06f, 0.03f), vec3(0.05f, 0.08f, 0.045f), 0.3f, 0.8f, 302, Rgb(26, 26, 30),
              Rgb(86, 84, 90));
      AddRock(m, vec3(-0.08f, 0.045f, 0.02f), vec3(0.055f, 0.06f, 0.045f), 0.3f, 0.8f, 303, Rgb(36, 34, 36),
              Rgb(100, 96, 98));
      break;
    }
    case 3: {  // clay pipe lying on its side: outer and inner walls and two rims
      // The wall is ro - ri = 0.011 thick. The axis lies at height ro, so the pipe touches y = 0.
      const float ro = 0.06f, ri = 0.049f, half = 0.14f;
      const int segs = 28;
      auto clay = [](const vec3& p, float) {
        const float n = Fbm3(p.x * 60, p.y * 60, p.z * 60, 401, 3);
        return Rgb(176, 92, 52) * (0.8f + 0.35f * n);
      };
      std::vector<int> o0, o1, i0, i1;
      for (int k = 0; k <= segs; ++k) {
        const float a = 2 * kPi * k / segs;
        const vec3 d(0, std::sin(a), std::cos(a));
        const vec3 po0 = vec3(-half, ro, 0) + d * ro, po1 = vec3(half, ro, 0) + d * ro;
        const vec3 pi0 = vec3(-half, ro, 0) + d * ri, pi1 = vec3(half, ro, 0) + d * ri;
        o0.push_back(m.AddVertex(po0, vec2(0, k / float(segs)), clay(po0, 0)));
        o1.push_back(m.AddVertex(po1, vec2(1, k / float(segs)), clay(po1, 0)));
        // The inner wall gets its own vertices in a colour darkened to 0.55, which makes the
        // hollow look shaded without any light.
        i0.push_back(m.AddVertex(pi0, vec2(0, k / float(segs)), clay(pi0, 0) * 0.55f));
        i1.push_back(m.AddVertex(pi1, vec2(1, k / float(segs)), clay(pi1, 0) * 0.55f));
      }
      for (int k = 0; k < segs; ++k) {
        m.AddQuad(o1[k], o1[k + 1], o0[k + 1], o0[k]);  // outer wall faces out
        m.AddQuad(i0[k + 1], i1[k + 1], i1[k], i0[k]);  // inner wall faces the hollow
        m.AddQuad(o0[k + 1], i0[k + 1], i0[k], o0[k]);  // rim at -x
        m.AddQuad(i1[k], i1[k + 1], o1[k + 1], o1[k]);  // rim at +x
      }
      break;
    }
    default: {  // driftwood: a twisted trunk with two branches
      auto wood = [](const vec3& p, float) {
        // The noise changes 4.8 times faster across y and z than along x, which stretches it into
        // grain along the trunk. The side branches use the same axes, so their grain does not turn
        // with them.
        const float streak = Fbm3(p.x * 25, p.y * 120, p.z * 120, 501, 3);
        return Mix(Rgb(64, 42, 26), Rgb(132, 96, 62), Smoothstep(0.3f, 0.75f, streak));
      };
      auto branch = [&](vec3 a, vec3 b, vec3 bend, float r0, float r1, int n) {
        std::vector<vec3> path;
        std::vector<float> rad;
        for (int i = 0; i <= n; ++i) {
          const float t = static_cast<float>(i) / n;
          const vec3 wobble(0, 0.006f * std::sin(t * 11.f), 0.006f * std::cos(t * 9.f));
          // A quadratic Bezier curve: bend pulls the branch but does not lie on it. At t = 0.5 the
          // weights are 0.25, 0.5 and 0.25, so the trunk passes x = -0.005 there. The wobble is
          // added at the ends too, moving the start by 0.006 in z.
          path.push_back(a * ((1 - t) * (1 - t)) + bend * (2 * t * (1 - t)) + b * (t * t) + wobble);
          rad.push_back(r0 + (r1 - r0) * t);
        }
        AddTube(m, path, rad, 12, wood);
      };
      // The side branches start close enough to the trunk for the tubes to overlap; no geometry
      // joins them, so moving the trunk means moving their starts as well.
      branch(vec3(-0.2f, 0.025f, 0.02f), vec3(0.18f, 0.05f, -0.03f), vec3(0, 0.0f, 0.05f), 0.028f, 0.014f, 18);
      branch(vec3(-0.04f, 0.035f, 0.03f), vec3(0.06f, 0.24f, 0.06f), vec3(0.0f, 0.12f, 0.0f), 0.016f, 0.006f, 12);
      branch(vec3(0.06f, 0.035f, -0.0f), vec3(0.16f, 0.16f, 0.05f), vec3(0.12f, 0.07f, 0.02f), 0.012f, 0.005f, 10);
      break;
    }
  }
  // The empty first entry makes the index equal the decoration's number, and the clamp keeps other
  // numbers inside the table.
  static const char* names[] = {"", "deco1", "deco2", "deco3", "deco4"};
  return Wrap(names[std::clamp(deco, 1, 4)], m, false);
}

Model BuildPlant(int plant) {
  Mesh m;
  // The draws come from one sequence, so adding or removing one changes everything generated after
  // it, in the model and the thumbnail alike.
  Rng rng(600 + plant);
  if (plant == 1) {  // hornwort: stems with whorls of fine needles
    for (int s = 0; s < 9; ++s) {
      const float h = rng.Range(0.4f, 0.62f);
      const vec3 base(rng.Range(-0.07f, 0.07f), 0, rng.Range(-0.05f, 0.05f));
      const vec3 lean(rng.Range(-0.12f, 0.12f), 0, rng.Range(-0.06f, 0.06f));
      std::vector<vec3> path;
      std::vector<float> rad;
      const int n = 16;
      for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        // The lean grows with the square of t, so a stem leaves the ground upright and has only a
        // quarter of its lean at half height.
        path.push_back(base + vec3(0, h * t, 0) + lean * (t * t));
        rad.push_back(0.0022f * (1 - 0.5f * t));
      }
      AddTube(m, path, rad, 5, [](const vec3&, float) { return Rgb(60, 100, 40); });
      // Whorls: eight needles pointing up and out, closer together towards the bushy tip.
      for (float t = 0.08f; t < 1.f; t += 0.045f + 0.02f * (1 - t)) {
        const vec3 c = base + vec3(0, h * t, 0) + lean * (t * t);
        const float len = 0.036f + 0.012f * rng.Float();
        for (int k = 0; k < 9; ++k) {
          // Nine needles stand 40 degrees apart. The t * 3 term turns each whorl on from the last,
          // by 120 degrees over a full stem, so needles do not line up in columns.
          const float a = 2 * kPi * (k + t * 3) / 9;
          const vec3 out(std::cos(a), 0.8f, std::sin(a));
          const vec3 tip = c + glm::normalize(out) * len;
          const vec3 mid = (c + tip) * 0.5f + vec3(0, 0.004f, 0);
          // The horizontal part of out has length 1, so it is never parallel to the y axis and
          // this cross product never vanishes.
          const vec3 across = glm::normalize(glm::cross(out, vec3(0, 1, 0)));
          const vec3 shade = Mix(Rgb(40, 90, 30), Rgb(110, 170, 60), t) * (0.85f + 0.3f * rng.Float());
          AddStrip(m, {c, mid, tip}, {0.0036f, 0.003f, 0.0008f}, across, [=](float, float) { return shade; });
        }
      }
    }
  } else {  // vallisneria: long ribbon leaves from a tuft, bending and twisting
    for (int l = 0; l < 14; ++l) {
      const float h = rng.Range(0.42f, 0.7f);
      const float dir = rng.Range(0, 2 * kPi);
      const vec3 base(rng.Range(-0.03f, 0.03f), 0, rng.Range(-0.03f, 0.03f));
      const vec3 bend = vec3(std::cos(dir), 0, std::sin(dir)) * rng.Range(0.05f, 0.16f);
      const float twist = rng.Range(-2.f, 2.f);
      const int n = 20;
      std::vector<int> prevA, prevB;
      for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / n;
        const vec3 p = base + vec3(0, h * t, 0) + bend * (t * t);
        // The ribbon starts at right angles to the direction it bends in, then turns by up to 2
        // radians either way towards the tip.
        const float ang = dir + kPi * 0.5f + twist * t;
        const vec3 across(std::cos(ang), 0, std::sin(ang));
        // Full width up to t = 0.9, then a straight taper to a fifth of it: 0.0066 at t = 0.95 and
        // 0.0022 at the tip. Both branches give 0.011 at 0.9, so there is no step.
        const float w = 0.011f * (t < 0.9f ? 1.f : (1 - t) / 0.1f * 0.8f + 0.2f);
        const vec3 green = Mix(Rgb(50, 110, 40), Rgb(120, 180, 70), t) * (0.9f + 0.1f * std::sin(l * 1.7f));
        const int a = m.AddVertex(p - across * w * 0.5f, vec2(0, t), green * 0.9f);
        const int b = m.AddVertex(p + across * w * 0.5f, vec2(1, t), green);
        if (i > 0) m.AddQuad(prevA[0], prevB[0], b, a);
        prevA = {a};
        prevB = {b};
      }
    }
  }
  // Leaves and needles have no thickness, so a single-sided material would make them vanish from
  // behind.
  return Wrap(plant == 1 ? "plant1" : "plant2", m, true);
}

Model BuildFood() {
  Mesh m;
  AddRock(m, vec3(0), vec3(0.011f, 0.006f, 0.01f), 0.12f, 0, 700, Rgb(150, 70, 30), Rgb(200, 120, 50));
  Model model = Wrap("Food", m, false);
  // The pellet turns about its own centre, so put the origin back in the middle.
  float lo = 1e9f, hi = -1e9f;
  // Wrap has put the lowest point at 0, so this lowers the pellet by half its height. A plain
  // shift leaves the normals valid.
  for (const vec3& p : model.meshes[0].positions) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  for (vec3& p : model.meshes[0].positions) p.y -= (lo + hi) * 0.5f;
  return model;
}

Image RenderDressingPicture(const Model& model, int size) {
  const int ss = 2;  // supersampling
  const int px = size * ss;
  // From the front and a little above, as the shop shows an item on its tile.
  const glm::mat4 toScreen(vec4(1, 0, 0, 0), vec4(0, -1, 0, 0), vec4(0, 0, 1, 0), vec4(0, 0, 0, 1));
  // The rotation applies first and the flip second; y is negated because image rows run downwards
  // while the model's y runs up.
  glm::mat4 view = toScreen * glm::rotate(glm::mat4(1), glm::radians(18.f), vec3(1, 0, 0));
  view = FitToSquare(model, view, px, 0.86f);
  // A pale water tile behind the item, so dark stones still stand out in the shop's rows.
  Raster r(px, px, vec4(0.62f, 0.80f, 0.84f, 1));
  for (const Mesh& m : model.meshes) r.Draw(m, view, Shading{});
  // A size of 256 is drawn at 512 and averaged in blocks of 2 by 2, which smooths the edges.
  return r.image().Downsample(ss);
}

bool WriteDressing(const std::string& out) {
  bool ok = true;
  for (int b = 0; b < kBackgroundCount; ++b)
    ok &= PaintBackground(b).WritePng(out + "/backgrounds/bg" + std::to_string(b) + ".png", 3);
  for (int s = 0; s < kSubstrateCount; ++s)
    ok &= PaintSubstrate(s).WritePng(out + "/substrates/substrate" + std::to_string(s) + ".png", 3);
  // Numbering starts at 1 for decorations and plants, so 0 gets neither a model nor a thumbnail. A
  // failed write clears ok but does not stop the later ones.
  for (int d = 1; d < kDecoCount; ++d) ok &= WriteGlb(BuildDeco(d), out + "/models/deco" + std::to_string(d) + ".glb");
  for (int p = 1; p < kPlantCount; ++p)
    ok &= WriteGlb(BuildPlant(p), out + "/models/plant" + std::to_string(p) + ".glb");
  for (int d = 1; d < kDecoCount; ++d)
    ok &= RenderDressingPicture(BuildDeco(d), 256).WritePng(out + "/thumbs/deco" + std::to_string(d) + ".png", 4);
  for (int p = 1; p < kPlantCount; ++p)
    ok &= RenderDressingPicture(BuildPlant(p), 256).WritePng(out + "/thumbs/plant" + std::to_string(p) + ".png", 4);
  ok &= WriteGlb(BuildFood(), out + "/models/food.glb");
  return ok;
}

}  // namespace assets
