#include "platform/render/draw_preparation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/time.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

namespace {

// True when every triangle of a small mesh shows its texture magnified (less than one texel per pixel along
// both screen axes), so sampling without mipmaps gives the same pixels. Perspective is accounted for by
// the spread of depth over each triangle; big meshes are not examined and keep their mipmaps.
bool AlwaysMagnified(const Mesh& m, const Matrix4x4& modelViewProj, int w, int h, Vector2 texels) {
  constexpr size_t kMaxTriangles = 32;
  if (m.triangles.size() > 3 * kMaxTriangles || m.uv.size() != m.vertices.size() || m.triangles.empty()) return false;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    Vector2 sp[3], tp[3];
    float wMin = 1e30f, wMax = 0;
    for (int k = 0; k < 3; ++k) {
      const uint32_t vi = m.triangles[t + k];
      if (vi >= m.vertices.size()) return false;
      const Vector4 c = modelViewProj * Vector4(m.vertices[vi], 1);
      if (c.w <= 1e-4f) return false;
      sp[k] = {(c.x / c.w * 0.5f + 0.5f) * w, (c.y / c.w * 0.5f + 0.5f) * h};
      tp[k] = m.uv[vi] * texels;
      wMin = std::min(wMin, c.w);
      wMax = std::max(wMax, c.w);
    }
    const Vector2 ds1 = sp[1] - sp[0], ds2 = sp[2] - sp[0], dt1 = tp[1] - tp[0], dt2 = tp[2] - tp[0];
    const float det = ds1.x * ds2.y - ds1.y * ds2.x;
    if (std::abs(det) < 1e-6f) continue;  // edge-on: covers no pixel
    const Vector2 dx = (dt1 * ds2.y - dt2 * ds1.y) / det, dy = (dt2 * ds1.x - dt1 * ds2.x) / det;
    const float perspective = (wMax / wMin) * (wMax / wMin);
    if (std::max(glm::length(dx), glm::length(dy)) * perspective > 0.9f) return false;
  }
  return true;
}

const Material& MaterialOf(const DrawItem& item) {
  static const Material kDefault;
  return item.material ? *item.material : kDefault;
}

// Grows a pixel box by a point in clip space; false when the point is not in front of the camera.
bool AddClipPoint(const Vector4& c, int w, int h, float& x0, float& y0, float& x1, float& y1) {
  if (c.w <= 1e-4f) return false;
  const float x = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(w);
  const float y = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(h);
  x0 = std::min(x0, x);
  y0 = std::min(y0, y);
  x1 = std::max(x1, x);
  y1 = std::max(y1, y);
  return true;
}

// Two pixels more on every side than the points reach: rasterisation and the float error of projecting
// on the CPU instead of the GPU stay inside.
PixelRect RectOf(float x0, float y0, float x1, float y1) {
  if (x0 > x1 || y0 > y1) return {};
  return {static_cast<int>(std::floor(x0)) - 2, static_cast<int>(std::floor(y0)) - 2,
          static_cast<int>(std::ceil(x1)) + 2, static_cast<int>(std::ceil(y1)) + 2};
}

}  // namespace

const void* PreparedDraw::id() const {
  return item->particles ? static_cast<const void*>(item->particles) : static_cast<const void*>(item->renderer);
}

const DrawPreparation::CachedBounds& DrawPreparation::VertexBounds(const Mesh& m) {
  CachedBounds& c = meshBounds_[m.id()];
  c.lastUsed = Time::frameCount();
  if (c.version == m.version()) return c;
  c.version = m.version();
  Vector3 lo(1e30f), hi(-1e30f);
  std::vector<std::pair<Vector3, Vector3>> bone(SkinnedMeshRenderer::kMaxBones, {Vector3(1e30f), Vector3(-1e30f)});
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const Vector3& v = m.vertices[i];
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
    if (i >= m.boneWeights.size()) continue;
    for (int k = 0; k < 4; ++k) {
      if (m.boneWeights[i].weight[k] == 0.f) continue;
      auto& [blo, bhi] = bone[std::min<int>(m.boneWeights[i].index[k], SkinnedMeshRenderer::kMaxBones - 1)];
      blo = glm::min(blo, v);
      bhi = glm::max(bhi, v);
    }
  }
  c.bounds = {};
  if (!m.vertices.empty()) c.bounds.SetMinMax(lo, hi);
  c.perBone.assign(bone.size(), Bounds{});
  for (size_t b = 0; b < bone.size(); ++b) {
    if (bone[b].first.x <= bone[b].second.x)
      c.perBone[b].SetMinMax(bone[b].first, bone[b].second);
    else
      c.perBone[b].extents = Vector3(-1);  // moves no vertex
  }
  return c;
}

namespace {
// Adds the eight corners of a box after `m` to a pixel box; false when one is not in front of the camera.
bool AddBox(const Bounds& b, const Matrix4x4& m, int w, int h, float& x0, float& y0, float& x1, float& y1) {
  for (int k = 0; k < 8; ++k) {
    const Vector3 c = b.center + b.extents * Vector3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
    if (!AddClipPoint(m * Vector4(c, 1), w, h, x0, y0, x1, y1)) return false;
  }
  return true;
}
}  // namespace

PixelRect DrawPreparation::ScreenRect(const PreparedDraw& d, int w, int h) {
  const PixelRect all{0, 0, w, h};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const Matrix4x4 viewProj = proj * view;
  if (d.item->particles) {
    for (size_t i = 0; i < d.particleVertexCount; ++i) {
      const ParticleVertex& v = particleVerts[d.firstParticleVertex + i];
      if (!AddClipPoint(viewProj * Vector4(v.pos[0], v.pos[1], v.pos[2], 1), w, h, x0, y0, x1, y1)) return all;
    }
    return RectOf(x0, y0, x1, y1);
  }
  const CachedBounds& cb = VertexBounds(*d.item->mesh);
  const Matrix4x4 mvp = viewProj * d.item->model;
  if (d.boneCount > 0) {
    // A skinned vertex is a weighted mean of where its bones put it, so it lies among the boxes of the
    // vertices each bone moves, each moved by its bone (the game's bounds of a bending body are a guess).
    const Matrix4x4* b = &bones[d.firstBone];
    for (size_t k = 0; k < cb.perBone.size(); ++k) {
      if (cb.perBone[k].extents.x < 0) continue;
      const Matrix4x4& skin = b[std::min<size_t>(k, static_cast<size_t>(d.boneCount - 1))];
      if (!AddBox(cb.perBone[k], mvp * skin, w, h, x0, y0, x1, y1)) return all;
    }
    return RectOf(x0, y0, x1, y1);
  }
  if (!AddBox(cb.bounds, mvp, w, h, x0, y0, x1, y1)) return all;
  return RectOf(x0, y0, x1, y1);
}

// Works out one mesh draw and adds everything it depends on to the frame key.
PreparedDraw DrawPreparation::PrepareMesh(const DrawItem& item, int w, int h, FrameKey& key) {
  const Material& mat = MaterialOf(item);
  PreparedDraw d;
  d.item = &item;
  d.keyBegin = key.size();
  key.Add('M');
  d.features.lit = mat.shader == ShaderKind::Lit;
  d.features.fogMode = RenderSettings::fog && mat.fog ? static_cast<int8_t>(RenderSettings::fogMode) : -1;
  const std::shared_ptr<Texture> tex = mat.mainTexture();
  d.features.textured = tex != nullptr;
  if (const SkinnedMeshRenderer* skinned = item.renderer->AsSkinned(); skinned && item.mesh->skinned()) {
    d.firstBone = static_cast<int>(bones.size());
    bones.resize(bones.size() + SkinnedMeshRenderer::kMaxBones);
    d.boneCount = skinned->ComputeSkinMatrices(&bones[d.firstBone]);
    bones.resize(d.firstBone + d.boneCount);
  }
  d.features.skinned = d.boneCount > 0;
  if (tex && tex->filterMode == FilterMode::Bilinear && !d.features.skinned) {
    const Vector2 texels(static_cast<float>(tex->width()) * mat.textureScale.x,
                         static_cast<float>(tex->height()) * mat.textureScale.y);
    d.linearOnly = AlwaysMagnified(*item.mesh, proj * view * item.model, w, h, texels);
  }
  key.Add(d.features.Index());
  key.Add(d.linearOnly);
  key.Add(item.model);
  key.Add(mat.color);
  key.Add(mat.textureScale);
  key.Add(mat.cullBackFaces);
  key.Add(item.mesh->id());
  key.Add(item.mesh->version());
  if (tex) {
    key.Add(tex->id());
    key.Add(tex->version());
    key.Add(tex->filterMode);
    key.Add(tex->wrapMode);
  }
  if (d.boneCount) key.AddBytes(&bones[d.firstBone], sizeof(Matrix4x4) * d.boneCount);
  d.keyEnd = key.size();
  return d;
}

// Camera-facing quads of one particle system, back to front, appended to particleVerts.
PreparedDraw DrawPreparation::PrepareParticles(const DrawItem& item, FrameKey& key) {
  const ParticleSystem& ps = *item.particles;
  const Vector3 right(view[0][0], view[1][0], view[2][0]);
  const Vector3 up(view[0][1], view[1][1], view[2][1]);
  const Vector3 fwd(view[0][2], view[1][2], view[2][2]);
  std::vector<const ParticleSystem::Particle*> order;
  order.reserve(ps.particles().size());
  for (const auto& p : ps.particles()) order.push_back(&p);
  std::sort(order.begin(), order.end(),
            [&fwd](auto* a, auto* b) { return glm::dot(a->position, fwd) > glm::dot(b->position, fwd); });
  PreparedDraw d;
  d.item = &item;
  d.keyBegin = key.size();
  key.Add('P');
  d.firstParticleVertex = particleVerts.size();
  for (const auto* p : order) {
    const Color c = ps.ColorOf(*p);
    const float h = ps.SizeOf(*p) / 2;
    const Vector3 corners[4] = {p->position + (-right - up) * h, p->position + (right - up) * h,
                                p->position + (right + up) * h, p->position + (-right + up) * h};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k : {0, 1, 2, 0, 2, 3}) {
      particleVerts.push_back(
          {{corners[k].x, corners[k].y, corners[k].z}, {uvs[k][0], uvs[k][1]}, {c.r, c.g, c.b, c.a}});
    }
  }
  d.particleVertexCount = particleVerts.size() - d.firstParticleVertex;
  key.AddBytes(&particleVerts[d.firstParticleVertex], d.particleVertexCount * sizeof(ParticleVertex));
  const std::shared_ptr<Texture> tex = item.material ? item.material->mainTexture() : nullptr;
  key.Add(tex ? tex->id() : 0);
  key.Add(tex ? tex->version() : 0);
  d.keyEnd = key.size();
  return d;
}

void DrawPreparation::Prepare(Camera& cam, int w, int h, FrameKey& key) {
  queue_.Build(cam);
  sceneKeyBegin = key.size();
  view = cam.worldToCameraMatrix();
  proj = cam.projectionMatrix();
  key.Add(view);
  key.Add(proj);
  key.Add(RenderSettings::lightDirection);
  key.Add(RenderSettings::lightColor);
  key.Add(RenderSettings::ambientLight);
  key.Add(RenderSettings::fogColor);
  key.Add(RenderSettings::fogStartDistance);
  key.Add(RenderSettings::fogEndDistance);
  key.Add(RenderSettings::fogDensity);
  sceneKeyEnd = key.size();
  bones.clear();
  particleVerts.clear();
  opaque.clear();
  transparent.clear();
  for (const DrawItem& item : queue_.opaque()) {
    if (item.renderer) opaque.push_back(PrepareMesh(item, w, h, key));
  }
  for (const DrawItem& item : queue_.transparent()) {
    if (item.particles) {
      transparent.push_back(PrepareParticles(item, key));
    } else if (item.renderer) {
      transparent.push_back(PrepareMesh(item, w, h, key));
    }
  }
  key.Add(opaque.size());  // where blending starts
  key.Add(transparent.size());
  const int64_t now = Time::frameCount();
  if (now % 150 == 0) std::erase_if(meshBounds_, [now](const auto& e) { return now - e.second.lastUsed > 300; });
}
