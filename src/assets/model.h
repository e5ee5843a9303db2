#pragma once
// An in-memory glTF scene (nodes, meshes, one optional skin) and its writer to a binary .glb file.
#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "assets/gen_common.h"

namespace assets {

struct Material {
  std::string name;
  vec4 baseColor{1, 1, 1, 1};
  float metallic = 0.f;
  float roughness = 0.7f;
  bool doubleSided = false;
  bool blend = false;
};

struct Mesh {
  std::string name;
  int material = 0;
  std::vector<vec3> positions, normals, colors;
  std::vector<vec2> uvs;
  std::vector<std::array<uint8_t, 4>> joints;
  std::vector<vec4> weights;
  std::vector<uint16_t> indices;

  int AddVertex(const vec3& p, const vec2& uv, const vec3& color = vec3(1));
  void AddTriangle(int a, int b, int c);
  // A quad a-b-c-d wound counter-clockwise.
  void AddQuad(int a, int b, int c, int d);
  // Smooth normals; vertices at the same position share one normal, so UV seams do not show.
  void ComputeNormals();
  // Appends another mesh (same attributes).
  void Append(const Mesh& other);
  void Transform(const glm::mat4& m);
};

struct Node {
  std::string name;
  vec3 translation{0};
  glm::quat rotation{1, 0, 0, 0};
  vec3 scale{1};
  int mesh = -1;
  bool skinned = false;
  std::vector<int> children;
};

struct Model {
  std::vector<Node> nodes;  // nodes[0] is the scene root
  std::vector<Mesh> meshes;
  std::vector<Material> materials;
  std::vector<int> joints;  // node indices of the skin, in joint order; empty for a static model

  int AddNode(const std::string& name, int parent, vec3 translation = vec3(0),
              glm::quat rotation = glm::quat(1, 0, 0, 0));
  // World matrix of a node (parents first).
  glm::mat4 WorldMatrix(int node) const;
  int FindNode(const std::string& name) const;
};

// Writes the model as glTF 2.0 binary. Returns false (and reports on stderr) when the file cannot be written.
bool WriteGlb(const Model& model, const std::string& path);

// Static meshes for the dressing: the helpers below add vertex-coloured primitives.
void AddSphere(Mesh& m, const vec3& centre, const vec3& radii, int rings, int segments, const vec3& color);

}  // namespace assets
