/*
 * Builds triangle meshes and a node tree in memory, then packs them into one binary glTF file.
 * Meshes grow by appending vertices and triangles, after which ComputeNormals has to run, since
 * new vertices carry a placeholder normal. WriteGlb hands the arrays to a BufferBuilder, which
 * collects raw bytes and the JSON describing them, and writes both as two chunks. Nodes, joints
 * and materials are referred to by index, so their order must not change once used.
 */
#include "assets/model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <tuple>

namespace assets {

int Mesh::AddVertex(const vec3& p, const vec2& uv, const vec3& color) {
  positions.push_back(p);
  uvs.push_back(uv);
  colors.push_back(color);
  normals.push_back(vec3(0, 1, 0));
  return static_cast<int>(positions.size()) - 1;
}

// Indices are stored in 16 bits, so a mesh must stay within 65536 vertices.
void Mesh::AddTriangle(int a, int b, int c) {
  indices.push_back(static_cast<uint16_t>(a));
  indices.push_back(static_cast<uint16_t>(b));
  indices.push_back(static_cast<uint16_t>(c));
}

void Mesh::AddQuad(int a, int b, int c, int d) {
  AddTriangle(a, b, c);
  AddTriangle(a, c, d);
}

// Face normals are summed under the exact coordinates of each corner, so nearly equal positions do
// not share a normal. It reads the finished triangles, so run it after the last one is added.
void Mesh::ComputeNormals() {
  std::map<std::tuple<float, float, float>, vec3> byPos;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const vec3 &a = positions[indices[i]], &b = positions[indices[i + 1]], &c = positions[indices[i + 2]];
    // The cross product is twice the triangle's area long, so left unnormalised a face of area 2
    // counts four times as much as one of 0.5.
    const vec3 n = glm::cross(b - a, c - a);  // area weighted
    for (int k = 0; k < 3; ++k) {
      const vec3& p = positions[indices[i + k]];
      byPos[{p.x, p.y, p.z}] += n;
    }
  }
  for (size_t v = 0; v < positions.size(); ++v) {
    const vec3 n = byPos[{positions[v].x, positions[v].y, positions[v].z}];
    const float len = glm::length(n);
    // Vertices used by no triangle, or whose faces cancel out, point straight up instead of
    // dividing by zero.
    normals[v] = len > 0 ? n / len : vec3(0, 1, 0);
  }
}

void Mesh::Append(const Mesh& o) {
  // Taken before the inserts: with 100 vertices already present, the other mesh's index 3 becomes
  // 103.
  const int base = static_cast<int>(positions.size());
  positions.insert(positions.end(), o.positions.begin(), o.positions.end());
  normals.insert(normals.end(), o.normals.begin(), o.normals.end());
  colors.insert(colors.end(), o.colors.begin(), o.colors.end());
  uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
  joints.insert(joints.end(), o.joints.begin(), o.joints.end());
  weights.insert(weights.end(), o.weights.begin(), o.weights.end());
  for (uint16_t i : o.indices) indices.push_back(static_cast<uint16_t>(i + base));
}

void Mesh::Transform(const glm::mat4& m) {
  // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, so m
  // must be invertible.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (auto& p : positions) p = vec3(m * vec4(p, 1));
  for (auto& n : normals) n = glm::normalize(nm * n);
}

int Model::AddNode(const std::string& name, int parent, vec3 t, glm::quat r) {
  Node n;
  n.name = name;
  n.translation = t;
  n.rotation = r;
  nodes.push_back(n);
  const int idx = static_cast<int>(nodes.size()) - 1;
  // A negative parent leaves the node without one. The link is kept only in the parent's child
  // list, which is why WorldMatrix has to search upwards.
  if (parent >= 0) nodes[parent].children.push_back(idx);
  return idx;
}

glm::mat4 Model::WorldMatrix(int node) const {
  // Parents are always added before children, so walk the tree to find the chain.
  std::vector<int> chain{node};
  // A pass looks for the node that lists the chain's last entry as a child; finding none means the
  // top is reached. A cycle among the children would never end.
  for (bool found = true; found;) {
    found = false;
    for (size_t i = 0; i < nodes.size(); ++i)
      for (int c : nodes[i].children)
        if (c == chain.back()) {
          chain.push_back(static_cast<int>(i));
          found = true;
        }
  }
  glm::mat4 m(1);
  // The chain runs from the node up to its root, so it is walked backwards to put parents on the
  // left. Within a node, scale acts first, then rotation, then translation.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Node& n = nodes[*it];
    m = m * glm::translate(glm::mat4(1), n.translation) * glm::mat4_cast(n.rotation) *
        glm::scale(glm::mat4(1), n.scale);
  }
  return m;
}

int Model::FindNode(const std::string& name) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

using nlohmann::json;

struct BufferBuilder {
  std::vector<uint8_t> bytes;
  json views = json::array();
  json accessors = json::array();

  // Pads to a multiple of four first to keep the data aligned: after 6 bytes of indices the next
  // view starts at offset 8. Target 0 leaves that field out.
  int View(const void* data, size_t size, int target) {
    while (bytes.size() % 4) bytes.push_back(0);
    const size_t offset = bytes.size();
    bytes.resize(offset + size);
    std::memcpy(bytes.data() + offset, data, size);
    json v = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}};
    if (target) v["target"] = target;
    views.push_back(v);
    return static_cast<int>(views.size()) - 1;
  }
  int Accessor(const void* data, size_t count, int componentType, const char* type, size_t elemSize, int target,
               json extra = json::object()) {
    const int view = View(data, count * elemSize, target);
    json a = {{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}};
    a.update(extra);
    accessors.push_back(a);
    return static_cast<int>(accessors.size()) - 1;
  }
};

json Floats(const float* v, int n) {
  json a = json::array();
  for (int i = 0; i < n; ++i) a.push_back(v[i]);
  return a;
}

}  // namespace

bool WriteGlb(const Model& model, const std::string& path) {
  BufferBuilder buf;
  json meshes = json::array();
  for (const Mesh& m : model.meshes) {
    vec3 lo(1e9f), hi(-1e9f);
    for (const auto& p : m.positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    // The attributes are all read with the length of positions, so the other arrays in use must be
    // at least as long.
    const size_t n = m.positions.size();
    json attrs;
    attrs["POSITION"] = buf.Accessor(m.positions.data(), n, 5126, "VEC3", 12, 34962,
                                     {{"min", Floats(&lo.x, 3)}, {"max", Floats(&hi.x, 3)}});
    attrs["NORMAL"] = buf.Accessor(m.normals.data(), n, 5126, "VEC3", 12, 34962);
    attrs["TEXCOORD_0"] = buf.Accessor(m.uvs.data(), n, 5126, "VEC2", 8, 34962);
    // The choice is made for the whole model: with a skin, every mesh needs joints and weights,
    // and vertex colours are not written.
    if (model.joints.empty()) {
      attrs["COLOR_0"] = buf.Accessor(m.colors.data(), n, 5126, "VEC3", 12, 34962);
    } else {
      attrs["JOINTS_0"] = buf.Accessor(m.joints.data(), n, 5121, "VEC4", 4, 34962);
      attrs["WEIGHTS_0"] = buf.Accessor(m.weights.data(), n, 5126, "VEC4", 16, 34962);
    }
    const int idx = buf.Accessor(m.indices.data(), m.indices.size(), 5123, "SCALAR", 2, 34963);
    meshes.push_back(
        {{"name", m.name},
         {"primitives",
          json::array({{{"attributes", attrs}, {"indices", idx}, {"material", m.material}, {"mode", 4}}})}});
  }

  json nodes = json::array();
  for (const Node& n : model.nodes) {
    json j = {{"name", n.name}};
    if (n.translation != vec3(0)) j["translation"] = Floats(&n.translation.x, 3);
    // glTF stores quaternions as x, y, z, w, while the glm constructor here takes w first.
    if (n.rotation != glm::quat(1, 0, 0, 0))
      j["rotation"] = json::array({n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w});
    if (n.scale != vec3(1)) j["scale"] = Floats(&n.scale.x, 3);
    if (n.mesh >= 0) j["mesh"] = n.mesh;
    if (n.skinned) j["skin"] = 0;
    if (!n.children.empty()) j["children"] = n.children;
    nodes.push_back(j);
  }

  json gltf = {{"asset", {{"version", "2.0"}, {"generator", "pondrel_assetgen"}}},
               {"scene", 0},
               {"scenes", json::array({{{"nodes", json::array({0})}}})},
               {"nodes", nodes},
               {"meshes", meshes}};
  json materials = json::array();
  for (const Material& mat : model.materials) {
    json j = {{"name", mat.name},
              {"pbrMetallicRoughness",
               {{"baseColorFactor", Floats(&mat.baseColor.x, 4)},
                {"metallicFactor", mat.metallic},
                {"roughnessFactor", mat.roughness}}}};
    if (mat.doubleSided) j["doubleSided"] = true;
    if (mat.blend) j["alphaMode"] = "BLEND";
    materials.push_back(j);
  }
  gltf["materials"] = materials;

  if (!model.joints.empty()) {
    std::vector<float> ibm;
    for (int j : model.joints) {
      // Brings a vertex from model space into the joint's own space, so the nodes must stand in
      // the bind pose when writing. The order follows model.joints, to which the vertex joint
      // numbers refer.
      const glm::mat4 inv = glm::inverse(model.WorldMatrix(j));
      const float* p = glm::value_ptr(inv);  // column major, as glTF wants
      ibm.insert(ibm.end(), p, p + 16);
    }
    const int acc = buf.Accessor(ibm.data(), model.joints.size(), 5126, "MAT4", 64, 0);
    gltf["skins"] = json::array({{{"name", "Armature"},
                                  {"joints", model.joints},
                                  {"inverseBindMatrices", acc},
                                  {"skeleton", model.FindNode("Armature")}}});
  }
  while (buf.bytes.size() % 4) buf.bytes.push_back(0);
  gltf["buffers"] = json::array({{{"byteLength", buf.bytes.size()}}});
  gltf["bufferViews"] = buf.views;
  gltf["accessors"] = buf.accessors;

  std::string text = gltf.dump();
  while (text.size() % 4) text.push_back(' ');
  // The file header, then two chunks with 8 header bytes each: 1000 bytes of JSON and 400 of
  // binary give 1428. Both lengths already include their padding to four bytes.
  const uint32_t total = 12 + 8 + static_cast<uint32_t>(text.size()) + 8 + static_cast<uint32_t>(buf.bytes.size());
  EnsureParentDir(path);
  std::ofstream out(path, std::ios::binary);
  // Copies the machine's byte order, so the format's little-endian numbers need a little-endian
  // host.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  u32(0x46546C67);  // "glTF"
  u32(2);
  u32(total);
  u32(static_cast<uint32_t>(text.size()));
  u32(0x4E4F534A);  // "JSON"
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  u32(static_cast<uint32_t>(buf.bytes.size()));
  u32(0x004E4942);  // "BIN\0"
  out.write(reinterpret_cast<const char*>(buf.bytes.data()), static_cast<std::streamsize>(buf.bytes.size()));
  if (!out) {
    std::fprintf(stderr, "pondrel_assetgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Needs at least two rings. It adds 2 + (rings - 1) * (segs + 1) vertices, so 8 rings and 12
// segments give 93; the extra one per row lets the seam have both u = 0 and u = 1.
void AddSphere(Mesh& m, const vec3& c, const vec3& r, int rings, int segs, const vec3& color) {
  // Poles are single vertices joined by fans, so no triangle collapses to a line.
  const int top = m.AddVertex(c + vec3(0, r.y, 0), vec2(0.5f, 0), color);
  std::vector<int> prev;
  for (int i = 1; i < rings; ++i) {
    const float th = kPi * i / rings;
    std::vector<int> row;
    for (int j = 0; j <= segs; ++j) {
      const float ph = 2 * kPi * j / segs;
      // The minus on z makes the triangles below wind counter-clockwise when seen from outside.
      const vec3 d(std::sin(th) * std::cos(ph), std::cos(th), -std::sin(th) * std::sin(ph));
      row.push_back(m.AddVertex(c + d * r, vec2(static_cast<float>(j) / segs, static_cast<float>(i) / rings), color));
    }
    if (prev.empty()) {
      for (int j = 0; j < segs; ++j) m.AddTriangle(top, row[j], row[j + 1]);
    } else {
      for (int j = 0; j < segs; ++j) m.AddQuad(prev[j], row[j], row[j + 1], prev[j + 1]);
    }
    prev = row;
  }
  const int bottom = m.AddVertex(c - vec3(0, r.y, 0), vec2(0.5f, 1), color);
  for (int j = 0; j < segs; ++j) m.AddTriangle(bottom, prev[j + 1], prev[j]);
}

}  // namespace assets
