#pragma once
// RenderQueue: the renderer's CPU side of a frame, shared by the GL and the null renderer. It fires the
// camera's pre-cull listeners, culls every renderer and particle system against the view frustum, and
// sorts: opaque objects back to front (the unchanging backdrop first, so that the GL renderer can keep it);
// transparent ones and particles by sortingOrder, then back to front (blending needs the far ones first).
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/bounds.h"

class Camera;
class Renderer;
class ParticleSystem;
class Material;
class Mesh;

struct DrawItem {
  Renderer* renderer = nullptr;         // a mesh, or
  ParticleSystem* particles = nullptr;  // a particle system
  const Material* material = nullptr;
  const Mesh* mesh = nullptr;
  Matrix4x4 model{1};
  float depth = 0;  // camera-space z of the bounds' centre
  int sortingOrder = 0;
};

class RenderQueue {
 public:
  // Six planes (a, b, c, d) of a view-projection matrix; a point p is inside when a·p + d >= 0 for all.
  struct Frustum {
    Vector4 planes[6];
    bool Intersects(const Bounds& b) const;
  };
  static Frustum FrustumOf(const Matrix4x4& viewProjection);

  void Build(Camera& camera);
  const std::vector<DrawItem>& opaque() const { return opaque_; }
  const std::vector<DrawItem>& transparent() const { return transparent_; }
  int culled() const { return culled_; }

 private:
  std::vector<DrawItem> opaque_, transparent_;
  int culled_ = 0;
};
