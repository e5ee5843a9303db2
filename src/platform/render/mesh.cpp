/*
 * Builds meshes in plain CPU arrays: a quad, a cube, a sphere and a skinned tube, plus the bounds
 * and normals derived from such arrays. Each generator fills vertices and indices, then calls
 * RecalculateBounds last, because the box is computed from the finished vertices. Nothing here
 * raises the version, so code that edits a mesh already uploaded has to call MarkChanged itself.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/assert.h"

namespace {
// Atomic, so meshes made on different threads still get distinct ids. Ids are not reused when a
// mesh dies, which keeps caches keyed by id from mixing up two meshes.
std::atomic<uint64_t> g_nextMeshId{1};
}

Mesh::Mesh() : id_(g_nextMeshId++) {}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  bounds.SetMinMax(lo, hi);
}

// Sums the face normals at each vertex and then normalises. The cross product's length is twice
// the triangle's area, so large triangles weigh more. Indices must be valid, as they are not
// checked here.
void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  // Written as i + 2 < size so that an empty list or one or two leftover indices are skipped
  // without unsigned wrap-around.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vector3& n : normals) {
    const float len = glm::length(n);
    // A vertex with no triangle, or only degenerate ones, gets an upward normal instead of a
    // division by zero.
    n = len > 0 ? n / len : Vector3(0, 1, 0);
  }
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  const float w = width / 2, h = height / 2;
  m->vertices = {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
  m->normals.assign(4, Vector3(0, 0, -1));
  m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Clockwise seen from -z, i.e. front-facing for a camera looking along +z (left-handed world).
  m->triangles = {0, 2, 1, 0, 3, 2};
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::Cube(float size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cube";
  const float s = size / 2;
  const Vector3 faces[6][3] = {
      // normal, u axis, v axis
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  // Each face has its own four vertices, 24 in all, because neighbouring faces need different
  // normals and coordinates at a shared corner.
  for (const auto& f : faces) {
    const uint32_t base = static_cast<uint32_t>(m->vertices.size());
    for (int i = 0; i < 4; ++i) {
      const float u = (i == 1 || i == 2) ? 1.f : 0.f, v = (i >= 2) ? 1.f : 0.f;
      // Maps u and v from 0..1 to -1..1 along the face's axes. For size 1 the first corner of the
      // first face is (-1, -1, -1) * 0.5.
      m->vertices.push_back((f[0] + f[1] * (u * 2 - 1) + f[2] * (v * 2 - 1)) * s);
      m->normals.push_back(f[0]);
      m->uv.push_back({u, v});
    }
    for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m->triangles.push_back(base + i);
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->name = "Sphere";
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / rings;
    const float phi = v * Mathf::PI;
    // The last column repeats the first position with u = 1, so the texture does not run backwards
    // across the seam. Ring 0 is the bottom pole, where all columns share one point.
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / segments;
      const float th = u * 2 * Mathf::PI;
      const Vector3 n(std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th));
      m->vertices.push_back(n * radius);
      m->normals.push_back(n);
      m->uv.push_back({u, v});
    }
  }
  const int stride = segments + 1;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      for (uint32_t i : {a, c, b, b, c, d}) m->triangles.push_back(i);
    }
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::SkinnedTube(float radius, float length, int bones, int rings, int sides) {
  PONDREL_ASSERT(bones >= 1 && bones <= 64 && rings >= 1 && sides >= 3,
                 "Mesh::SkinnedTube: use 1 to 64 bones, at least one ring and three sides.");
  auto m = std::make_shared<Mesh>();
  m->name = "SkinnedTube";
  const float boneLen = length / bones;
  for (int r = 0; r <= rings; ++r) {
    const float y = length * r / rings;
    // Rounded ends so the bend reads as a body, not a pipe.
    const float t = static_cast<float>(r) / rings;
    // Full radius in the middle (t = 0.5). The floor of 0.05 leaves about 0.22 of the radius at
    // both ends, which stay open.
    const float rr = radius * std::sqrt(std::max(0.05f, 1.f - std::pow(2 * t - 1, 4.f)));
    const float bonePos = y / boneLen;
    // The last ring lies at bonePos == bones, hence the clamp; its frac is then 1 and it falls
    // through to the single-bone case.
    int b0 = std::min(static_cast<int>(bonePos), bones - 1);
    const float frac = bonePos - b0;
    BoneWeight w;
    // Blends between the centres of neighbouring segments. With length 2 and 4 bones, y = 0.6
    // gives bonePos 1.2, so bones 0 and 1 get 0.3 and 0.7; y = 0.85 gives 1.7, so bones 1 and 2
    // get 0.8 and 0.2.
    if (frac < 0.5f && b0 > 0) {
      w.index = {static_cast<uint16_t>(b0 - 1), static_cast<uint16_t>(b0), 0, 0};
      w.weight = {0.5f - frac, 0.5f + frac, 0, 0};
    } else if (frac >= 0.5f && b0 + 1 < bones) {
      w.index = {static_cast<uint16_t>(b0), static_cast<uint16_t>(b0 + 1), 0, 0};
      w.weight = {1.5f - frac, frac - 0.5f, 0, 0};
    } else {
      w.index = {static_cast<uint16_t>(b0), 0, 0, 0};
      w.weight = {1, 0, 0, 0};
    }
    for (int s = 0; s <= sides; ++s) {
      const float th = 2 * Mathf::PI * s / sides;
      const Vector3 n(std::cos(th), 0, std::sin(th));
      m->vertices.push_back(Vector3(n.x * rr, y, n.z * rr));
      m->normals.push_back(n);
      m->uv.push_back({static_cast<float>(s) / sides, t});
      m->boneWeights.push_back(w);
    }
  }
  const int stride = sides + 1;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < sides; ++s) {
      const uint32_t a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      for (uint32_t i : {a, b, c, b, d, c}) m->triangles.push_back(i);
    }
  }
  for (int b = 0; b < bones; ++b) {
    // Takes a vertex from mesh space into the bone's own space, so a bone still at its binding
    // place leaves the vertex unmoved.
    m->bindposes.push_back(glm::inverse(glm::translate(Matrix4x4(1), Vector3(0, b * boneLen, 0))));
  }
  m->RecalculateBounds();
  return m;
}
