/*
 * Keeps the list of enabled renderers and works out their bounds, own materials and skinning
 * matrices. The list holds plain pointers in the order of enabling, which the queue's stable sorts
 * rely on for ties.
 */
#include "platform/render/renderer.h"

#include <algorithm>

#include "platform/engine/game_object.h"

namespace {
std::vector<Renderer*> g_renderers;
}

const std::vector<Renderer*>& Renderer::all() {
  return g_renderers;
}
void Renderer::OnEnable() {
  g_renderers.push_back(this);
}
void Renderer::OnDisable() {
  g_renderers.erase(std::remove(g_renderers.begin(), g_renderers.end(), this), g_renderers.end());
}

std::shared_ptr<Material> Renderer::material() {
  if (!ownsMaterial_) {
    sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return sharedMaterial;
}

Bounds MeshRenderer::worldBounds() const {
  if (!mesh) return {transform().position(), {0, 0, 0}};
  return mesh->bounds.Transformed(transform().localToWorldMatrix());
}

// Overwrites localBounds, so custom bounds must be set afterwards; a null mesh leaves them as they
// were.
void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  if (mesh_) localBounds = mesh_->bounds;
}

Bounds SkinnedMeshRenderer::worldBounds() const {
  const Transform* root = rootBone ? rootBone.Get() : &transform();
  return localBounds.Transformed(root->localToWorldMatrix());
}

// Writes as many matrices as bones, bind poses and kMaxBones all allow: 20 bones with 18 bind
// poses give 18. `out` must have room for them.
int SkinnedMeshRenderer::ComputeSkinMatrices(Matrix4x4* out) const {
  if (!mesh_) return 0;
  const int n = std::min<int>({static_cast<int>(bones.size()), static_cast<int>(mesh_->bindposes.size()), kMaxBones});
  const Matrix4x4 toLocal = transform().worldToLocalMatrix();
  for (int i = 0; i < n; ++i) {
    if (const Transform* b = bones[i].Get()) {
      // Read right to left: mesh to bone space, to world, then into this object's space, since its
      // model matrix is applied separately.
      out[i] = toLocal * b->localToWorldMatrix() * mesh_->bindposes[i];
    } else {
      out[i] = Matrix4x4(1);
    }
  }
  return n;
}
