#pragma once
// Mesh: triangles with positions, normals, texture coordinates, optional vertex colours and, for skinned
// meshes, up to four bone
// weights per vertex and one bind pose (the inverse of the bone's world matrix at binding) per bone.
// Change the arrays, then call MarkChanged so the renderer uploads them again.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/bounds.h"

struct BoneWeight {
  std::array<uint16_t, 4> index{0, 0, 0, 0};
  std::array<float, 4> weight{1, 0, 0, 0};
};

class Mesh {
 public:
  Mesh();

  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Color> colors;  // empty (white), or one per vertex; multiplies the material colour
  std::vector<uint32_t> triangles;
  std::vector<BoneWeight> boneWeights;  // empty, or one per vertex
  std::vector<Matrix4x4> bindposes;     // one per bone of the skinned renderer
  Bounds bounds;                        // in the mesh's own space

  void RecalculateBounds();
  void RecalculateNormals();
  void MarkChanged() { ++version_; }
  bool skinned() const { return !boneWeights.empty(); }
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }

  // Unit primitives centred on the origin.
  static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);  // in the x-y plane, facing -z
  static std::shared_ptr<Mesh> Cube(float size = 1);
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16, int rings = 12);
  // A capsule-like tube along +y from 0 to `length`, split into `bones` segments, each ring weighted to
  // the two nearest bones; bindposes put bone i at y = i * length / bones.
  static std::shared_ptr<Mesh> SkinnedTube(float radius, float length, int bones, int rings = 24, int sides = 16);

 private:
  uint64_t id_;
  uint64_t version_ = 1;
};
