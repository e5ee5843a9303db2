/*
 * Builds a complete skinned goldfish from the proportions of its variety: materials, bone nodes, a
 * body with eyes, and fins. BuildFish sets up the skeleton first, because the eye positions and
 * skin weights are read from the finished joints. It then generates body and fins at three levels
 * of detail from the same formulas and attaches the finest pair to the scene nodes. The small
 * functions before it map kinds to varieties and file names, and give the strength of the head
 * growth at a texture position.
 */
#include "assets/fish_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/fish_shape.h"

namespace assets {
using namespace fishbody;

const char* VarietyFileName(Variety v) {
  switch (v) {
    case Variety::Ryukin: return "ryukin";
    case Variety::Ranchu: return "ranchu";
    case Variety::Demekin: return "demekin";
    case Variety::Shubunkin: return "shubunkin";
    case Variety::Oranda: return "oranda";
  }
  // Reached only by a value outside the enumeration, which is then treated as a ryukin.
  return "ryukin";
}

Variety VarietyOfKind(int id) {
  // The tests run in order, so each range starts where the one before ended: 6 to 11 is Ranchu and
  // 12 to 14 Demekin. Ids 15 to 20 and those from 27 up fall through to Shubunkin.
  if (id <= 5) return Variety::Ryukin;
  if (id <= 11) return Variety::Ranchu;
  if (id <= 14) return Variety::Demekin;
  if (id >= 21 && id <= 26) return Variety::Oranda;
  return Variety::Shubunkin;
}

float HoodMask(Variety v, float u, float vAround) {
  // A reach of zero marks the varieties without a hood, which leave at once.
  const float reach = v == Variety::Ranchu ? 0.3f : (v == Variety::Oranda ? 0.3f : 0.f);
  if (reach <= 0) return 0;
  // BuildFish writes u as t * kBodyUEnd, so this division recovers the position along the body, 0
  // at the snout and 1 at the tail.
  const float t = u / kBodyUEnd;
  // Along the head: grows in after the snout, fades out behind the gill covers.
  const float along = Smoothstep(0.03f, 0.12f, t) * (1 - Smoothstep(reach * 0.65f, reach, t));
  // Around: the crown and upper cheeks; the oranda's hood also covers the cheeks.
  const float fromBack = std::fabs(vAround - 0.5f);  // 0 on the back, 0.5 on the belly
  // At vAround = 0.3, which is 0.2 from the back, the ranchu's mask has almost faded out while the
  // oranda's is still nearly full.
  const float limit = v == Variety::Oranda ? 0.3f : 0.22f;
  const float around = 1 - Smoothstep(limit * 0.6f, limit, fromBack);
  return along * around;
}

Model BuildFish(Variety var) {
  const Shape s = ShapeOf(var);
  const uint32_t seed = 7001u + static_cast<uint32_t>(var) * 13u;
  Model model;
  // Meshes refer to materials by index, so body must stay 0 and fin 1.
  model.materials.push_back({"body", vec4(1), 0.f, 0.45f, false, false});
  model.materials.push_back({"fin", vec4(1), 0.f, 0.6f, true, true});

  const int root = model.AddNode(VarietyFileName(var), -1);
  const int bodyNode = model.AddNode("Body", root);
  const int finNode = model.AddNode("Fins", root);
  const int armature = model.AddNode("Armature", root);

  Skeleton sk{};
  // The eye's fraction eyeT is measured from the snout towards the tail, and z decreases on the
  // way.
  const float eyeZ = s.zSnout + (s.zTail - s.zSnout) * s.eyeT;
  const Station eyeSt = Interp(s, s.eyeT);
  const float eyeY = eyeSt.up * 0.32f;
  // This sideways distance is split between two bones below, 0.6 to the socket and 0.4 to the eye,
  // which together put the eye joint at eyeX.
  const float eyeX = eyeSt.width * 0.86f;
  const glm::quat flipY = glm::angleAxis(kPi, vec3(0, 1, 0));
  const vec3 headPos(0, 0, 0.02f), jawPos(0, -0.0035f, s.zSnout - 0.008f);
  sk.node[kRoot] = model.AddNode("Bone", armature);
  // The half turn about y reverses x and z for the head's children. An offset of (0, a, b) from
  // the head must therefore be stored as (0, a, -b) for the jaw to land at jawPos.
  sk.node[kHead] = model.AddNode("Bone.001", sk.node[kRoot], headPos, flipY);
  // The jaw hangs in the head's turned frame: there, a negative x angle swings the lower lip down.
  const vec3 jawLocal = glm::inverse(flipY) * (jawPos - headPos);
  sk.node[kJaw] = model.AddNode("Bone.002", sk.node[kHead], jawLocal);
  sk.node[kEyeSocketL] = model.AddNode("Bone.013_L", sk.node[kRoot], vec3(-eyeX * 0.6f, eyeY, eyeZ));
  sk.node[kEyeL] = model.AddNode("Bone.013_L.001", sk.node[kEyeSocketL], vec3(-eyeX * 0.4f, 0, 0));
  sk.node[kEyeSocketR] = model.AddNode("Bone.013_R", sk.node[kRoot], vec3(eyeX * 0.6f, eyeY, eyeZ));
  sk.node[kEyeR] = model.AddNode("Bone.013_R.001", sk.node[kEyeSocketR], vec3(eyeX * 0.4f, 0, 0));
  const float tailLen = s.zTail;  // negative
  // Three equal steps from the root put the tail root exactly at zTail; the two bones after it
  // reach 0.052 further back, into the tail fin.
  sk.node[kSpine1] = model.AddNode("Bone.003", sk.node[kRoot], vec3(0, 0, tailLen / 3));
  sk.node[kSpine2] = model.AddNode("Bone.004", sk.node[kSpine1], vec3(0, 0, tailLen / 3));
  sk.node[kTailRoot] = model.AddNode("Bone.005", sk.node[kSpine2], vec3(0, 0, tailLen / 3));
  sk.node[kTail] = model.AddNode("Bone.006", sk.node[kTailRoot], vec3(0, 0, -0.022f));
  sk.node[kTailTip] = model.AddNode("Bone.007", sk.node[kTail], vec3(0, 0, -0.03f));
  // Joints are added in the order of the enumeration, so a constant such as kJaw is also the joint
  // index stored in the vertices. The z positions must be filled in before any mesh is built,
  // because the chain weights use them.
  for (int j = 0; j < kJointCount; ++j) {
    model.joints.push_back(sk.node[j]);
    sk.z[j] = vec3(model.WorldMatrix(sk.node[j])[3]).z;
  }

  // The meshes at full detail, then again at a lower one (" LOD") for fish drawn small, where a finer grid
  // only makes triangles smaller than the pixels.
  auto buildMeshes = [&](float detail, const std::string& suffix) {
    // Scales a subdivision count but keeps a least value so that shapes stay closed and round
    // enough: at detail 0.3, 28 becomes 8 and 10 would become 3 but is held at 4.
    auto count = [detail](int full, int least) {
      return std::max(least, static_cast<int>(std::lround(full * detail)));
    };
    // --- Body: rings along the axis, closed by a snout tip vertex and a tail cap. ---
    Mesh body;
    body.name = "Body" + suffix;
    body.material = 0;
    const int rings = count(30, 8), around = count(28, 8);
    std::vector<std::vector<int>> grid;
    auto ringT = [&](int i) {
      const float x = static_cast<float>(i) / rings;
      // The curve is flatter at the start, so half of the rings lie in the first 42 percent of the
      // body. Starting at 0.015 leaves room for the tip vertex.
      return 0.015f + 0.985f * (x * x * 0.35f + x * 0.65f);  // denser at the head, where the shape turns most
    };
    const int tip = body.AddVertex(vec3(0, 0, s.zSnout + 0.0015f), vec2(0, 0.25f));
    for (int i = 0; i <= rings; ++i) {
      const float t = ringT(i);
      std::vector<int> row;
      // The ring's first point is repeated at the end with v = 1. Without it the last strip would
      // run the texture backwards from near 1 to 0.
      for (int k = 0; k <= around; ++k) {
        const float a = 2 * kPi * k / around;
        row.push_back(
            body.AddVertex(BodyPoint(s, var, t, a, seed), vec2(t * kBodyUEnd, static_cast<float>(k) / around)));
      }
      grid.push_back(row);
    }
    for (int k = 0; k < around; ++k) body.AddTriangle(tip, grid[0][k + 1], grid[0][k]);
    for (int i = 0; i < rings; ++i)
      for (int k = 0; k < around; ++k) body.AddQuad(grid[i][k], grid[i][k + 1], grid[i + 1][k + 1], grid[i + 1][k]);
    // The cap closes the rear just behind the last ring, and its fan is wound opposite to the
    // snout's because it faces the other way.
    const int cap = body.AddVertex(vec3(0, 0, s.zTail - 0.001f), vec2(kBodyUEnd, 0.5f));
    for (int k = 0; k < around; ++k) body.AddTriangle(cap, grid[rings][k], grid[rings][k + 1]);

    // Skin weights of the body: along the chain, plus the lower lip on the jaw.
    for (int v = 0; v < static_cast<int>(body.positions.size()); ++v) {
      // The mesh holds only the tube at this point. The eyes are added later with weights of their
      // own, which this loop would overwrite if it ran after them.
      const vec3 p = body.positions[v];
      std::array<uint8_t, 4> j;
      vec4 w;
      ChainWeights(sk, p.z, j, w);
      // The lip weight is full in front of and below the jaw joint and fades over a few
      // millimetres in z and y, so the mouth opens without a hard crease.
      const float lip = Smoothstep(jawPos.z - 0.006f, jawPos.z + 0.002f, p.z) *
                        Smoothstep(jawPos.y + 0.0015f, jawPos.y - 0.0015f, p.y);
      if (lip > 0) {
        // Scaling the chain weights by 1 - lip makes room for the jaw, so the sum stays 1: a lip
        // of 0.25 leaves 0.75 for the chain. Slot 2 is overwritten, so ChainWeights must not put
        // weight there.
        w *= 1 - lip;
        j[2] = kJaw;
        w[2] = lip;
      }
      SetWeights(body, v, j, w);
    }

    // --- Eyes: a ball on each side (on a stalk for the telescope eye), mapped onto the eye strip. ---
    for (int side = 0; side < 2; ++side) {
      const float sx = side == 0 ? -1.f : 1.f;
      const int eyeJoint = side == 0 ? kEyeL : kEyeR;
      // The fourth column of a world matrix is the joint's position, so the eyeball is placed from
      // the bone that turns it.
      const vec3 eyeCentre = vec3(model.WorldMatrix(sk.node[eyeJoint])[3]);
      const float r = s.telescope ? 0.0056f : 0.0034f;
      vec3 centre = eyeCentre;
      if (s.telescope) {
        // The stalk: a short tube from inside the head out to the ball.
        const float stalk = 0.0105f;
        centre = eyeCentre + vec3(sx * stalk, 0.001f, 0);
        const int segs = count(16, 6);
        std::vector<int> inner, outer;
        for (int k = 0; k <= segs; ++k) {
          const float a = 2 * kPi * k / segs;
          const vec3 d(0, std::cos(a), std::sin(a) * sx);
          const float ri = 0.0052f, ro = 0.0042f;
          // The inner ring starts 0.004 towards the middle of the fish, which hides the open end
          // of the tube inside the head. Its texture coordinates point into the head part of the
          // body texture, so the stalk takes the skin's colour there.
          inner.push_back(body.AddVertex(eyeCentre - vec3(sx * 0.004f, 0, 0) + d * ri,
                                         vec2(kBodyUEnd * 0.12f, 0.5f + 0.25f * sx * std::sin(a))));
          outer.push_back(body.AddVertex(centre + d * ro, vec2(kBodyUEnd * 0.12f, 0.5f + 0.25f * sx * std::sin(a))));
        }
        for (int k = 0; k < segs; ++k) {
          if (side == 1)
            body.AddQuad(inner[k], inner[k + 1], outer[k + 1], outer[k]);
          else
            body.AddQuad(inner[k], outer[k], outer[k + 1], inner[k + 1]);
        }
        for (int k = 0; k <= segs; ++k) {
          // The inner ring stays with the root and the outer one follows the eye socket, so the
          // stalk stretches between them when the socket moves.
          SetWeights(body, inner[k], {kRoot, 0, 0, 0}, vec4(1, 0, 0, 0));
          SetWeights(body, outer[k], {static_cast<uint8_t>(side == 0 ? kEyeSocketL : kEyeSocketR), 0, 0, 0},
                     vec4(1, 0, 0, 0));
        }
      } else {
        // An ordinary eye is only pushed out slightly, so most of the ball stays near the head's
        // surface.
        centre = eyeCentre + vec3(sx * 0.0006f, 0, 0);
      }
      // Ball: latitude measured from the outward axis so that the pupil looks sideways.
      const int lat = count(10, 4), lon = count(16, 6);
      // Remembered before the pole is added, so that the weighting loop below covers the whole
      // ball and nothing earlier.
      const int first = static_cast<int>(body.positions.size());
      const int pole = body.AddVertex(centre + vec3(sx * r, 0, 0), vec2(kEyeU0 + 0.03f, 0.0f));
      std::vector<int> prev;
      for (int i = 1; i < lat; ++i) {
        const float th = kPi * i / lat;
        std::vector<int> row;
        for (int k = 0; k <= lon; ++k) {
          const float ph = 2 * kPi * k / lon;
          const vec3 d(sx * std::cos(th), std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph));
          // The second coordinate runs from 0 at the outward pole to 1 at the back while the first
          // stays fixed, so the eye strip is read as rings around the pupil.
          row.push_back(body.AddVertex(centre + d * r, vec2(kEyeU0 + 0.03f, th / kPi)));
        }
        // The first ring has no ring before it and is joined to the pole by a fan; later rings are
        // joined by quads.
        if (prev.empty()) {
          for (int k = 0; k < lon; ++k) {
            // The two balls are mirrored in x alone, which reverses the turning direction of their
            // triangles. Each side needs its own vertex order to face outwards.
            if (side == 1)
              body.AddTriangle(pole, row[k], row[k + 1]);
            else
              body.AddTriangle(pole, row[k + 1], row[k]);
          }
        } else {
          for (int k = 0; k < lon; ++k) {
            if (side == 1)
              body.AddQuad(prev[k], row[k], row[k + 1], prev[k + 1]);
            else
              body.AddQuad(prev[k], prev[k + 1], row[k + 1], row[k]);
          }
        }
        prev = row;
      }
      const int back = body.AddVertex(centre - vec3(sx * r, 0, 0), vec2(kEyeU0 + 0.03f, 1.0f));
      for (int k = 0; k < lon; ++k) {
        if (side == 1)
          body.AddTriangle(back, prev[k + 1], prev[k]);
        else
          body.AddTriangle(back, prev[k], prev[k + 1]);
      }
      // Full weight on one joint keeps the eyeball rigid when it turns.
      for (int v = first; v < static_cast<int>(body.positions.size()); ++v)
        SetWeights(body, v, {static_cast<uint8_t>(eyeJoint), 0, 0, 0}, vec4(1, 0, 0, 0));
    }
    // Normals are computed once all body and eye triangles are in place.
    body.ComputeNormals();

    // --- Fins: thin sheets between a base line on the body and an edge line. ---
    Mesh fins;
    fins.name = "Fins" + suffix;
    fins.material = 1;
    // base(sv) and edge(sv) for sv in [0, 1]; ruffle bends the sheet along `side` towards the edge.
    auto sheet = [&](auto base, auto edge, int ns, int nr, vec3 side, float ruffle, int fixedJoint) {
      // Each fin passes its full-detail counts, and the reduction happens here, with at least two
      // steps each way.
      ns = count(ns, 2);
      nr = count(nr, 2);
      std::vector<std::vector<int>> g(ns + 1);
      for (int i = 0; i <= ns; ++i) {
        const float sv = static_cast<float>(i) / ns;
        const vec3 b = base(sv), e = edge(sv);
        for (int k = 0; k <= nr; ++k) {
          const float r = static_cast<float>(k) / nr;
          vec3 p = b + (e - b) * r;
          // The ruffle grows with the square of r: nothing at the base, so the fin stays attached,
          // a quarter halfway out and full at the edge. It makes two and a half waves along the
          // fin, shifted gradually towards the edge.
          p += side * (ruffle * r * r * std::sin(sv * 2 * kPi * 2.5f + r * 3.0f));
          // The texture runs from base to edge in its first coordinate and along the fin in its
          // second, whatever the fin's shape.
          const int v = fins.AddVertex(p, vec2(r, sv));
          std::array<uint8_t, 4> j;
          vec4 w;
          // A joint number of 0 or more ties the whole sheet rigidly to that joint; -1 lets each
          // vertex follow the spine according to its z.
          if (fixedJoint >= 0) {
            j = {static_cast<uint8_t>(fixedJoint), 0, 0, 0};
            w = vec4(1, 0, 0, 0);
          } else {
            ChainWeights(sk, p.z, j, w);
          }
          SetWeights(fins, v, j, w);
          g[i].push_back(v);
        }
      }
      for (int i = 0; i < ns; ++i)
        for (int k = 0; k < nr; ++k) fins.AddQuad(g[i][k], g[i + 1][k], g[i + 1][k + 1], g[i][k + 1]);
    };
    auto lerp3 = [](vec3 a, vec3 b, float t) { return a + (b - a) * t; };
    // Quadratic Bezier through three edge points, for curved fin edges.
    auto bez = [](vec3 a, vec3 b, vec3 c, float t) {
      // At t = 0.5 the weights are 0.25, 0.5 and 0.25. The curve starts at a and ends at c but
      // only leans towards b.
      return a * ((1 - t) * (1 - t)) + b * (2 * t * (1 - t)) + c * (t * t);
    };
    auto zAt = [&](float t) { return s.zSnout + (s.zTail - s.zSnout) * t; };
    const Station tailSt = Interp(s, 1.f);
    // The base lies a little ahead of the tail's end and at 0.9 of its height, so the fin grows
    // out of the body with no visible gap.
    const float zt = s.zTail + 0.002f;
    const vec3 baseTop(0, tailSt.up * 0.9f, zt), baseBottom(0, -tailSt.down * 0.9f, zt);

    switch (var) {
      case Variety::Shubunkin: {
        // Long single forked tail with pointed lobes.
        const vec3 topTip(0, 0.030f, -0.122f), notch(0, 0.0f, -0.080f), bottomTip(0, -0.027f, -0.118f);
        sheet([&](float sv) { return lerp3(baseTop, baseBottom, sv); },
              [&](float sv) {
                // Two curves share the notch: sv from 0 to 0.5 covers the upper lobe and the rest
                // the lower, and both give the notch at 0.5, so the edge has no break.
                return sv < 0.5f ? bez(topTip, vec3(0, 0.012f, -0.105f), notch, sv * 2)
                                 : bez(notch, vec3(0, -0.012f, -0.102f), bottomTip, sv * 2 - 1);
              },
              20, 10, vec3(1, 0, 0), 0.0025f, -1);
        break;
      }
      case Variety::Ranchu: {
        // Short tail spread wide and held up: two rounded lobes nearly level with the water.
        for (int side = 0; side < 2; ++side) {
          const float sx = side == 0 ? -1.f : 1.f;
          sheet([&](float sv) { return lerp3(baseTop, baseBottom, sv); },
                [&](float sv) {
                  // Round fan: the edge sweeps from above the root, out to the side and back under it.
                  const float a = (sv - 0.5f) * 2.4f;
                  return vec3(sx * (0.006f + 0.022f * std::cos(a * 0.8f)), 0.004f - 0.012f * std::sin(a) * 0.8f,
                              zt - 0.024f - 0.008f * std::cos(a));
                },
                16, 8, vec3(0, 1, 0), 0.0016f, -1);
        }
        break;
      }
      case Variety::Ryukin:
      case Variety::Oranda:
      case Variety::Demekin: {
        // Twin tail joined at the top (the triple tail of fancy goldfish), long and flowing for ryukin and
        // oranda, shorter on the telescope.
        const float len = var == Variety::Demekin ? 0.075f : 0.092f;
        const float drop = var == Variety::Demekin ? 0.024f : 0.032f;
        for (int side = 0; side < 2; ++side) {
          const float sx = side == 0 ? -1.f : 1.f;
          const vec3 topTip(sx * 0.004f, 0.022f, zt - len * 0.95f);
          const vec3 notch(sx * 0.012f, 0.0f, zt - len * 0.55f);
          const vec3 bottomTip(sx * 0.026f, -drop, zt - len);
          sheet(
              [&](float sv) {
                // The two halves nearly meet at the top and stand further apart below. The small
                // offset also keeps their bases from lying on the same line.
                return lerp3(baseTop + vec3(sx * 0.0005f, 0, 0), baseBottom + vec3(sx * 0.002f, 0, 0), sv);
              },
              [&](float sv) {
                return sv < 0.5f ? bez(topTip, vec3(sx * 0.006f, 0.008f, zt - len * 0.85f), notch, sv * 2)
                                 : bez(notch, vec3(sx * 0.02f, -drop * 0.5f, zt - len * 0.85f), bottomTip, sv * 2 - 1);
              },
              20, 12, vec3(sx, 0, 0), 0.004f, -1);
        }
        break;
      }
    }

    // Dorsal fin along the back.
    if (s.dorsal) {
      const float t0 = var == Variety::Shubunkin ? 0.36f : 0.34f, t1 = var == Variety::Shubunkin ? 0.72f : 0.80f;
      const float height = var == Variety::Shubunkin ? 0.016f : (var == Variety::Ryukin ? 0.021f : 0.017f);
      // The base is sunk slightly below the back's outline, so no gap shows between fin and skin.
      auto backPoint = [&](float t) { return vec3(0, Interp(s, t).up - 0.0008f, zAt(t)); };
      sheet([&](float sv) { return backPoint(t0 + (t1 - t0) * sv); },
            [&](float sv) {
              // The front corner carries the fin's full height and the rear corner only 0.002, so
              // the edge slopes down towards the tail.
              const vec3 front = backPoint(t0) + vec3(0, height, -0.006f);
              const vec3 rear = backPoint(t1) + vec3(0, 0.002f, -0.008f);
              return bez(front, (front + rear) * 0.5f + vec3(0, 0.002f, -0.004f), rear, sv);
            },
            10, 7, vec3(1, 0, 0), 0.0012f, -1);
    }

    // Paired fins: pectorals behind the gills, pelvics under the belly.
    for (int side = 0; side < 2; ++side) {
      const float sx = side == 0 ? -1.f : 1.f;
      // Placed relative to the eye, so the pectorals stay behind the head in each variety.
      const float tp = s.eyeT + 0.18f;
      const Station sp = Interp(s, tp);
      const vec3 pb0(sx * sp.width * 0.72f, -sp.down * 0.55f, zAt(tp)), pb1 = pb0 + vec3(0, -0.002f, -0.005f);
      const float plen = var == Variety::Shubunkin ? 0.016f : 0.014f;
      // Tied to the root joint, so the pectorals don't bend with the spine; the pelvics below
      // follow the chain.
      sheet([&](float sv) { return lerp3(pb0, pb1, sv); },
            [&](float sv) {
              return bez(pb0 + vec3(sx * plen * 0.55f, -plen * 0.35f, -plen * 0.55f),
                         pb0 + vec3(sx * plen * 0.75f, -plen * 0.6f, -plen * 0.85f),
                         pb1 + vec3(sx * plen * 0.35f, -plen * 0.5f, -plen * 0.6f), sv);
            },
            6, 6, vec3(0, 1, 0), 0.0008f, kRoot);
      const float tv = 0.55f;
      const Station sv2 = Interp(s, tv);
      // At 0.94 of the belly's depth the base lies just inside the skin.
      const vec3 vb0(sx * 0.0025f, -sv2.down * 0.94f, zAt(tv)), vb1 = vb0 + vec3(0, 0.0008f, -0.006f);
      const float vlen = var == Variety::Ranchu ? 0.011f : 0.014f;
      sheet([&](float sv) { return lerp3(vb0, vb1, sv); },
            [&](float sv) {
              return bez(vb0 + vec3(sx * vlen * 0.35f, -vlen * 0.7f, -vlen * 0.45f),
                         vb0 + vec3(sx * vlen * 0.45f, -vlen * 0.85f, -vlen * 0.8f),
                         vb1 + vec3(sx * vlen * 0.25f, -vlen * 0.6f, -vlen * 0.5f), sv);
            },
            6, 6, vec3(1, 0, 0), 0.0008f, -1);
    }
    // Anal fin: single on the comet, a pair on the fancy varieties.
    {
      const float ta = 0.84f;
      const Station sa = Interp(s, ta);
      // This name hides the outer count inside the block. The sheet function was defined before it
      // and still uses the outer one for its subdivisions.
      const int count = var == Variety::Shubunkin ? 1 : 2;
      for (int i = 0; i < count; ++i) {
        // A single fin gets zero here, which cancels each sideways term and leaves it in the
        // middle plane.
        const float sx = count == 1 ? 0.f : (i == 0 ? -1.f : 1.f);
        const vec3 a0(sx * 0.0015f, -sa.down * 0.9f, zAt(ta - 0.05f)),
            a1(sx * 0.0015f, -sa.down * 0.8f, zAt(ta + 0.08f));
        const float alen = 0.010f;
        sheet([&](float sv) { return lerp3(a0, a1, sv); },
              [&](float sv) {
                return bez(a0 + vec3(sx * alen * 0.3f, -alen, -alen * 0.5f),
                           (a0 + a1) * 0.5f + vec3(sx * alen * 0.4f, -alen * 0.9f, -alen * 0.9f),
                           a1 + vec3(sx * alen * 0.2f, -alen * 0.3f, -alen * 0.6f), sv);
              },
              6, 5, vec3(1, 0, 0), 0.0006f, -1);
      }
    }
    fins.ComputeNormals();

    // The pairs are stored in call order: 0 and 1 at full detail, 2 and 3 for LOD, 4 and 5 for
    // LOD2. RenderFishPicture and WriteFishAssets rely on the first two positions.
    model.meshes.push_back(body);
    model.meshes.push_back(fins);
  };
  buildMeshes(1.f, "");
  buildMeshes(0.5f, " LOD");
  buildMeshes(0.3f, " LOD2");
  // The nodes point to the full-detail pair only; the coarser meshes are kept in the model under
  // their suffixed names. Both nodes are marked as skinned because their vertices carry joint
  // weights.
  model.nodes[bodyNode].mesh = 0;
  model.nodes[bodyNode].skinned = true;
  model.nodes[finNode].mesh = 1;
  model.nodes[finNode].skinned = true;
  return model;
}

}  // namespace assets
