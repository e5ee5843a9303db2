#include "platform/render/render_queue.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

RenderQueue::Frustum RenderQueue::FrustumOf(const Matrix4x4& m) {
  // Gribb & Hartmann: rows of the clip matrix combined; GL clip space has -w <= x, y, z <= w.
  const Vector4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const Vector4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const Vector4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const Vector4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  Frustum f{{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2}};
  return f;
}

bool RenderQueue::Frustum::Intersects(const Bounds& b) const {
  for (const Vector4& p : planes) {
    const Vector3 n(p);
    const float r = glm::dot(b.extents, glm::abs(n));
    if (glm::dot(n, b.center) + p.w + r < 0) return false;
  }
  return true;
}

void RenderQueue::Build(Camera& camera) {
  camera.FirePreCull();
  opaque_.clear();
  transparent_.clear();
  culled_ = 0;
  const Matrix4x4 view = camera.worldToCameraMatrix();
  const Frustum frustum = FrustumOf(camera.projectionMatrix() * view);
  auto depthOf = [&view](const Vector3& p) {
    return view[0][2] * p.x + view[1][2] * p.y + view[2][2] * p.z + view[3][2];
  };

  const Matrix4x4 proj = camera.projectionMatrix();
  for (Renderer* r : Renderer::all()) {
    const Mesh* mesh = r->drawMesh();
    if (!mesh || !r->isActiveAndEnabled()) continue;
    const Bounds wb = r->worldBounds();
    if (!frustum.Intersects(wb)) {
      ++culled_;
      continue;
    }
    if (const SkinnedMeshRenderer* skinned = r->AsSkinned(); skinned && (skinned->lodMesh || skinned->farLodMesh)) {
      // The height in target pixels of the bounds' sphere (w: the clip w of its centre).
      const float w = proj[2][3] * depthOf(wb.center) + proj[3][3];
      const float pixels = w > 0 ? proj[1][1] * glm::length(wb.extents) / w * camera.pixelHeight() : 1e9f;
      if (skinned->lodMesh && pixels < skinned->lodBelowPixels) mesh = skinned->lodMesh.get();
      if (skinned->farLodMesh && pixels < skinned->farLodBelowPixels) mesh = skinned->farLodMesh.get();
    }
    DrawItem item;
    item.renderer = r;
    item.mesh = mesh;
    item.material = r->sharedMaterial.get();
    item.model = r->transform().localToWorldMatrix();
    item.depth = depthOf(wb.center);
    item.sortingOrder = r->sortingOrder;
    const bool transparent = item.material && item.material->transparent();
    (transparent ? transparent_ : opaque_).push_back(item);
  }
  for (ParticleSystem* ps : ParticleSystem::all()) {
    if (ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
    const Bounds wb = ps->worldBounds();
    if (!frustum.Intersects(wb)) {
      ++culled_;
      continue;
    }
    DrawItem item;
    item.particles = ps;
    item.material = ps->material ? ps->material.get() : ParticleSystem::DefaultMaterial().get();
    item.depth = depthOf(wb.center);
    transparent_.push_back(item);
  }
  // Far to near: the backdrop comes first, where the GL renderer can keep it as a layer while only
  // nearer things move (see GlRenderer). Equal depths keep the order the renderers were enabled in.
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
  std::stable_sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.depth > b.depth;
  });
}
