/*
 * Turns a binary glTF into a Model and a Model into game objects. The two loaders parse with
 * tinygltf and hand the result to Convert, which copies images, materials, meshes, skins and nodes
 * into the engine's types, so the parsed data can go away afterwards. The lists keep the file's
 * order, because materials, skins and nodes refer to one another by index. Failures come back as
 * null with a text in `error`. Instantiate can then run many times on one Model; the objects are
 * new each time, while meshes and the model's materials are shared.
 */
#include "platform/render/model.h"

#include <cstring>
#include <functional>

#include "platform/engine/game_object.h"
#include "platform/render/renderer.h"
#include "platform/render/tiny_gltf_include.h"

namespace {

// Reads element `i` of an accessor as up to four floats (normalised integers scaled to 0-1 or -1..1).
class AccessorReader {
 public:
  // Checks the whole chain from accessor to view to buffer once, so that the reads need no checks
  // of their own. On failure acc_ is null and ok() is false.
  AccessorReader(const tinygltf::Model& m, int index) {
    // A missing attribute arrives as -1 and ends here, as unreadable.
    if (index < 0 || index >= static_cast<int>(m.accessors.size())) return;
    acc_ = &m.accessors[index];
    if (acc_->bufferView < 0 || acc_->bufferView >= static_cast<int>(m.bufferViews.size())) {
      acc_ = nullptr;
      return;
    }
    const auto& view = m.bufferViews[acc_->bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) {
      acc_ = nullptr;
      return;
    }
    const auto& buf = m.buffers[view.buffer].data;
    comps_ = tinygltf::GetNumComponentsInType(acc_->type);
    const int csize = tinygltf::GetComponentSizeInBytes(acc_->componentType);
    if (comps_ <= 0 || csize <= 0) {
      acc_ = nullptr;
      return;
    }
    stride_ = acc_->ByteStride(view);
    const size_t start = view.byteOffset + acc_->byteOffset;
    // The last element needs only its own bytes, not a full stride. With start 100, 3 elements,
    // stride 16 and 12 bytes each, that is 100 + 32 + 12 = 144.
    const size_t need = acc_->count == 0 ? 0 : start + (acc_->count - 1) * stride_ + comps_ * csize;
    if (stride_ <= 0 || need > buf.size() || acc_->byteOffset + comps_ * csize > view.byteLength + stride_) {
      acc_ = nullptr;  // out of range: treat as missing rather than read past the buffer
      return;
    }
    data_ = buf.data() + start;
  }
  bool ok() const { return acc_ != nullptr; }
  size_t count() const { return acc_ ? acc_->count : 0; }
  int components() const { return comps_; }
  // Needs ok() and i < count(). Components the accessor lacks stay 0, and those past the fourth
  // are dropped, so matrices cannot be read this way.
  Vector4 Get(size_t i) const {
    Vector4 out(0);
    const uint8_t* p = data_ + i * stride_;
    for (int c = 0; c < comps_ && c < 4; ++c) out[c] = Component(p, c);
    return out;
  }
  uint32_t Index(size_t i) const {
    const uint8_t* p = data_ + i * stride_;
    switch (acc_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        // Copied bytewise because the offset comes from the file and need not suit the type's
        // alignment.
        std::memcpy(&v, p, 2);
        return v;
      }
      default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
    }
  }

 private:
  float Component(const uint8_t* p, int c) const {
    const bool norm = acc_->normalized;
    switch (acc_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float v;
        std::memcpy(&v, p + 4 * c, 4);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return norm ? p[c] / 255.f : p[c];
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const auto v = static_cast<int8_t>(p[c]);
        // The signed range has one extra negative value: -128 / 127 would fall just below -1,
        // hence the clamp. The 16-bit case does the same.
        return norm ? std::max(v / 127.f, -1.f) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p + 2 * c, 2);
        return norm ? v / 65535.f : v;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        int16_t v;
        std::memcpy(&v, p + 2 * c, 2);
        return norm ? std::max(v / 32767.f, -1.f) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p + 4 * c, 4);
        // A float holds whole numbers exactly only up to 2^24, which is why vertex indices go
        // through Index instead.
        return static_cast<float>(v);
      }
      default: return 0;
    }
  }

  // Points into the parsed tinygltf model, as data_ does, so a reader must not outlive it.
  const tinygltf::Accessor* acc_ = nullptr;
  const uint8_t* data_ = nullptr;
  int comps_ = 0;
  int stride_ = 0;
};

// Gives -1 for an absent attribute, which AccessorReader takes as unreadable.
int Attribute(const tinygltf::Primitive& p, const char* name) {
  auto it = p.attributes.find(name);
  return it == p.attributes.end() ? -1 : it->second;
}

// Builds one mesh from one primitive. Only positions are required, and an unreadable index list is
// an error; other attributes are optional.
std::shared_ptr<Mesh> ReadPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& prim, std::string& error) {
  // A mode of -1 counts as triangles.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
    error = "only triangle primitives are supported";
    return nullptr;
  }
  AccessorReader pos(m, Attribute(prim, "POSITION"));
  if (!pos.ok()) {
    error = "a primitive has no readable POSITION";
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>();
  const size_t n = pos.count();
  mesh->vertices.resize(n);
  for (size_t i = 0; i < n; ++i) mesh->vertices[i] = Vector3(pos.Get(i));
  // An optional attribute is taken only when it has exactly one entry per vertex; otherwise it is
  // left out as if absent. The same test guards coordinates, colours and weights.
  if (AccessorReader nr(m, Attribute(prim, "NORMAL")); nr.ok() && nr.count() == n) {
    mesh->normals.resize(n);
    for (size_t i = 0; i < n; ++i) mesh->normals[i] = Vector3(nr.Get(i));
  }
  if (AccessorReader uv(m, Attribute(prim, "TEXCOORD_0")); uv.ok() && uv.count() == n) {
    mesh->uv.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const Vector4 t = uv.Get(i);
      // Goes together with the row flip of the images in Convert: v = 0.25 becomes 0.75, and both
      // must change together.
      mesh->uv[i] = {t.x, 1.f - t.y};  // glTF's v runs down from the top row
    }
  }
  if (AccessorReader col(m, Attribute(prim, "COLOR_0")); col.ok() && col.count() == n) {
    mesh->colors.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const Vector4 c = col.Get(i);
      // Three-component colours leave w at 0, which would make them fully transparent, so alpha is
      // set to 1.
      mesh->colors[i] = {c.x, c.y, c.z, col.components() == 4 ? c.w : 1.f};
    }
  }
  AccessorReader joints(m, Attribute(prim, "JOINTS_0")), weights(m, Attribute(prim, "WEIGHTS_0"));
  if (joints.ok() && weights.ok() && joints.count() == n && weights.count() == n) {
    mesh->boneWeights.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const Vector4 j = joints.Get(i), w = weights.Get(i);
      // Rescales the weights to a sum of 1: 0.5 and 0.25 become 0.667 and 0.333. If all are zero,
      // the first joint takes the whole weight, so the vertex does not collapse.
      const float sum = w.x + w.y + w.z + w.w;
      for (int k = 0; k < 4; ++k) {
        mesh->boneWeights[i].index[k] = static_cast<uint16_t>(j[k]);
        mesh->boneWeights[i].weight[k] = sum > 0 ? w[k] / sum : (k == 0 ? 1.f : 0.f);
      }
    }
  }
  if (prim.indices >= 0) {
    AccessorReader idx(m, prim.indices);
    if (!idx.ok()) {
      error = "unreadable indices";
      return nullptr;
    }
    // Drops an incomplete last triangle: 8 indices become 6.
    mesh->triangles.resize(idx.count() - idx.count() % 3);
    for (size_t i = 0; i < mesh->triangles.size(); ++i) {
      const uint32_t v = idx.Index(i);
      // RecalculateNormals below indexes the vertices unchecked, so a bad index has to stop here.
      if (v >= n) {
        error = "an index points past the vertices";
        return nullptr;
      }
      mesh->triangles[i] = v;
    }
  } else {
    // Without indices, every three vertices in order form a triangle.
    mesh->triangles.resize(n - n % 3);
    for (size_t i = 0; i < mesh->triangles.size(); ++i) mesh->triangles[i] = static_cast<uint32_t>(i);
  }
  // Needs the triangles filled in, so it comes after both index branches.
  if (mesh->normals.empty()) mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

// Converts in order of dependence: images before the materials that use them, meshes before the
// skins that write bind poses into them, and bind poses before the coarser copies that inherit
// them.
std::shared_ptr<Model> Convert(const tinygltf::Model& m, std::string& error) {
  auto model = std::make_shared<Model>();
  std::vector<std::shared_ptr<Texture>> images(m.images.size());
  for (size_t i = 0; i < m.images.size(); ++i) {
    const auto& img = m.images[i];
    // Only 8-bit RGBA of the expected size is used. Another image leaves a null at its index, so
    // later indices still fit, and its materials stay untextured.
    if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 ||
        img.image.size() != static_cast<size_t>(img.width) * img.height * 4) {
      continue;
    }
    std::vector<uint8_t> px(img.image.size());
    const size_t row = static_cast<size_t>(img.width) * 4;
    for (int y = 0; y < img.height; ++y) {
      // Stores the rows bottom first: of 4 rows, row 0 comes from row 3.
      std::memcpy(&px[y * row], &img.image[(img.height - 1 - y) * row], row);
    }
    images[i] = Texture::FromRGBA(img.width, img.height, std::move(px));
    images[i]->name = img.name;
  }
  for (const auto& gm : m.materials) {
    const bool blend = gm.alphaMode == "BLEND";
    auto mat = std::make_shared<Material>(blend ? ShaderKind::Transparent : ShaderKind::Lit);
    mat->name = gm.name;
    const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4) mat->color = Color(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
    const int t = gm.pbrMetallicRoughness.baseColorTexture.index;
    if (t >= 0 && t < static_cast<int>(m.textures.size())) {
      const int src = m.textures[t].source;
      // Materials naming the same image share one Texture.
      if (src >= 0 && src < static_cast<int>(images.size()) && images[src]) mat->SetMainTexture(images[src]);
    }
    model->materials.push_back(mat);
  }
  for (const auto& gm : m.meshes) {
    std::vector<Model::Primitive> prims;
    for (const auto& p : gm.primitives) {
      auto mesh = ReadPrimitive(m, p, error);
      if (!mesh) {
        // One unreadable primitive fails the whole model; the mesh name is put before the reader's
        // message.
        error = "mesh " + gm.name + ": " + error;
        return nullptr;
      }
      mesh->name = gm.name;
      // The material index is kept unchecked, as it may be -1; Instantiate checks it before use.
      prims.push_back({mesh, p.material});
    }
    model->meshes.push_back(std::move(prims));
  }
  for (const auto& gs : m.skins) {
    Model::Skin skin;
    skin.joints = gs.joints;
    skin.skeleton = gs.skeleton;
    // Instantiate indexes its object list with these joints without a further check.
    for (int j : skin.joints) {
      if (j < 0 || j >= static_cast<int>(m.nodes.size())) {
        error = "a skin names a joint that is no node";
        return nullptr;
      }
    }
    if (skin.joints.size() > static_cast<size_t>(SkinnedMeshRenderer::kMaxBones)) {
      error = "a skin has more than " + std::to_string(SkinnedMeshRenderer::kMaxBones) + " joints";
      return nullptr;
    }
    // Identity matrices stand when the file has no usable inverse bind matrices.
    std::vector<Matrix4x4> inverseBind(skin.joints.size(), Matrix4x4(1));
    AccessorReader ib(m, gs.inverseBindMatrices);
    // Get returns at most four components, so the matrices are copied raw: 16 floats, 64 bytes
    // each, column by column in glTF as in glm. ok() has already checked that the range lies
    // inside the buffer.
    if (ib.ok() && ib.count() >= skin.joints.size() && ib.components() == 16 &&
        m.accessors[gs.inverseBindMatrices].componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
      const auto& view = m.bufferViews[m.accessors[gs.inverseBindMatrices].bufferView];
      const auto& acc = m.accessors[gs.inverseBindMatrices];
      const uint8_t* base = m.buffers[view.buffer].data.data() + view.byteOffset + acc.byteOffset;
      const int stride = acc.ByteStride(view);
      for (size_t i = 0; i < skin.joints.size(); ++i) std::memcpy(&inverseBind[i][0][0], base + i * stride, 64);
    }
    model->skins.push_back(skin);
    // Bind poses travel with each skinned mesh (the engine keeps them on the mesh).
    for (const auto& node : m.nodes) {
      // The skin was just pushed, so its index is size() - 1. Each primitive of a mesh that uses
      // it gets its own copy of the matrices.
      if (node.skin != static_cast<int>(model->skins.size()) - 1 || node.mesh < 0) continue;
      for (auto& prim : model->meshes[node.mesh]) prim.mesh->bindposes = inverseBind;
    }
  }
  // Meshes named "<name> LOD" and "<name> LOD2" are coarser copies of "<name>": they have that mesh's skin.
  for (auto& lod : model->meshes) {
    const std::string& name = lod.empty() ? std::string() : lod[0].mesh->name;
    for (const std::string suffix : {" LOD", " LOD2"}) {
      // "Fox LOD2" matches only the second suffix and looks for "Fox". A name that is nothing but
      // the suffix is skipped.
      if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        continue;
      }
      if (const std::shared_ptr<Mesh> full = model->MeshNamed(name.substr(0, name.size() - suffix.size()))) {
        // Only the first primitive is filled, the one MeshNamed hands out and Instantiate uses for
        // the coarser levels.
        lod[0].mesh->bindposes = full->bindposes;
      }
    }
  }
  for (const auto& gn : m.nodes) {
    Model::Node n;
    n.name = gn.name;
    // Splits the matrix: the fourth column is the position, the lengths of the first three are the
    // scale, and those columns divided by their lengths form the rotation. A first column of (0,
    // 2, 0) gives scale.x = 2 and the axis (0, 1, 0).
    if (gn.matrix.size() == 16) {
      Matrix4x4 mat;
      for (int i = 0; i < 16; ++i) (&mat[0][0])[i] = static_cast<float>(gn.matrix[i]);
      n.position = Vector3(mat[3]);
      n.scale = {glm::length(Vector3(mat[0])), glm::length(Vector3(mat[1])), glm::length(Vector3(mat[2]))};
      const glm::mat3 r(Vector3(mat[0]) / n.scale.x, Vector3(mat[1]) / n.scale.y, Vector3(mat[2]) / n.scale.z);
      n.rotation = glm::quat_cast(r);
    } else {
      // Parts the file leaves out are empty lists here, so the Node keeps its defaults for them.
      if (gn.translation.size() == 3) n.position = {gn.translation[0], gn.translation[1], gn.translation[2]};
      if (gn.rotation.size() == 4) {
        // The file stores x, y, z, w, while the constructor takes w first.
        n.rotation =
            Quaternion(float(gn.rotation[3]), float(gn.rotation[0]), float(gn.rotation[1]), float(gn.rotation[2]));
      }
      if (gn.scale.size() == 3) n.scale = {gn.scale[0], gn.scale[1], gn.scale[2]};
    }
    n.children = gn.children;
    for (int c : n.children) {
      // Checked because the root search below and Instantiate use child numbers as indices.
      if (c < 0 || c >= static_cast<int>(m.nodes.size())) {
        error = "a node names a child that is no node";
        return nullptr;
      }
    }
    // An index out of range becomes -1: the node then has no mesh, or its mesh is drawn without a
    // skin.
    n.mesh = gn.mesh >= 0 && gn.mesh < static_cast<int>(m.meshes.size()) ? gn.mesh : -1;
    n.skin = gn.skin >= 0 && gn.skin < static_cast<int>(m.skins.size()) ? gn.skin : -1;
    model->nodes.push_back(n);
  }
  // Without a default scene the first one is used. If the file has no such scene, the roots are
  // the nodes that no other node names as a child.
  const int sceneIndex = m.defaultScene >= 0 ? m.defaultScene : 0;
  if (sceneIndex < static_cast<int>(m.scenes.size())) {
    model->roots = m.scenes[sceneIndex].nodes;
  } else {
    std::vector<bool> isChild(m.nodes.size());
    for (const auto& n : model->nodes)
      for (int c : n.children) isChild[c] = true;
    for (size_t i = 0; i < isChild.size(); ++i)
      if (!isChild[i]) model->roots.push_back(static_cast<int>(i));
  }
  return model;
}

}  // namespace

// Warnings from the parser are dropped. Its own error text is kept, and the general one is used
// only when it gave none.
std::shared_ptr<Model> Model::LoadGlb(const std::string& path, std::string& error) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model m;
  std::string warn;
  if (!loader.LoadBinaryFromFile(&m, &error, &warn, path)) {
    if (error.empty()) error = "cannot read " + path;
    return nullptr;
  }
  return Convert(m, error);
}

std::shared_ptr<Model> Model::LoadGlbFromMemory(const std::vector<uint8_t>& bytes, std::string& error) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model m;
  std::string warn;
  if (!loader.LoadBinaryFromMemory(&m, &error, &warn, bytes.data(), static_cast<unsigned>(bytes.size()))) {
    if (error.empty()) error = "not a glTF binary";
    return nullptr;
  }
  return Convert(m, error);
}

// Looks at the first primitive of each mesh, which is enough as Convert gives all of them the
// mesh's name. The first match wins; without one the result is null.
std::shared_ptr<Mesh> Model::MeshNamed(const std::string& name) const {
  for (const auto& prims : meshes) {
    if (!prims.empty() && prims[0].mesh->name == name) return prims[0].mesh;
  }
  return nullptr;
}

// Works in two passes: first the whole tree of objects, then the renderers, because a skin may
// refer to joints anywhere in the tree.
GameObject* Model::Instantiate(GameObject* parent) const {
  std::vector<GameObject*> objects(nodes.size(), nullptr);
  // Depth-first; a node reached twice (a malformed tree) is built once.
  std::function<void(int, GameObject*)> build = [&](int i, GameObject* under) {
    if (objects[i]) return;
    const Node& n = nodes[i];
    GameObject* go = GameObject::Create(n.name.empty() ? "Node" + std::to_string(i) : n.name, under);
    // Recorded before the children are built, so a loop in the child links ends at the check
    // above.
    objects[i] = go;
    go->transform().localPosition = n.position;
    go->transform().localRotation = n.rotation;
    go->transform().localScale = n.scale;
    for (int c : n.children) build(c, go);
  };
  GameObject* root = parent;
  // A single root hangs directly under the parent. Several roots, or none, get a common "Model"
  // object, so the caller always receives one object to move or destroy.
  if (roots.size() != 1) root = GameObject::Create("Model", parent);
  for (int r : roots) build(r, root);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    // A node not reached from the roots has no object and is skipped.
    if (n.mesh < 0 || !objects[i]) continue;
    const auto& prims = meshes[n.mesh];
    for (size_t p = 0; p < prims.size(); ++p) {
      // Extra primitives of one mesh go on child objects: one renderer per object.
      GameObject* host =
          p == 0 ? objects[i] : GameObject::Create(objects[i]->name() + "_" + std::to_string(p), objects[i]);
      auto material = prims[p].material >= 0 && prims[p].material < static_cast<int>(materials.size())
                          ? materials[prims[p].material]
                          : std::make_shared<Material>();
      // A skin index of -1 gives a plain MeshRenderer.
      if (n.skin >= 0) {
        auto* r = host->AddComponent<SkinnedMeshRenderer>();
        r->SetSharedMesh(prims[p].mesh);
        // The named copies hold first primitives only, so extra primitives get no coarser meshes.
        if (p == 0) {
          r->lodMesh = MeshNamed(prims[p].mesh->name + " LOD");
          r->farLodMesh = MeshNamed(prims[p].mesh->name + " LOD2");
        }
        r->sharedMaterial = material;
        const Skin& skin = skins[n.skin];
        // A joint without an object still takes its place as null, since the vertex joint numbers
        // and the bind poses count by position in this list.
        for (int j : skin.joints) r->bones.push_back(objects[j] ? Ref<Transform>(&objects[j]->transform()) : nullptr);
        // Uses the skeleton node if the skin names one, else the first joint, else none.
        const int rootJoint = skin.skeleton >= 0 ? skin.skeleton : (skin.joints.empty() ? -1 : skin.joints[0]);
        if (rootJoint >= 0 && objects[rootJoint]) {
          // The box goes from the host's space to the world and on to the root bone's space, using
          // the pose the nodes have right after building.
          r->rootBone = Ref<Transform>(&objects[rootJoint]->transform());
          // The mesh's box is in the mesh node's space; culling reads it in the root bone's space.
          r->localBounds = prims[p].mesh->bounds.Transformed(objects[rootJoint]->transform().worldToLocalMatrix() *
                                                             host->transform().localToWorldMatrix());
        }
      } else {
        auto* r = host->AddComponent<MeshRenderer>();
        r->mesh = prims[p].mesh;
        r->sharedMaterial = material;
      }
    }
  }
  return roots.size() == 1 && !roots.empty() && objects[roots[0]] ? objects[roots[0]] : root;
}
