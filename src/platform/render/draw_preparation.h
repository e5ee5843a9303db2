#pragma once
// DrawPreparation: the CPU side of one GL frame of the 3D scene. It builds the render queue, works out
// every draw (program variant, skinning matrices, camera-facing particle quads), adds everything a draw
// depends on to the frame key, and finds where on the target a draw can reach (its screen rectangle),
// so that only the parts of the picture that changed need drawing again.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/damage_region.h"
#include "platform/render/frame_key.h"
#include "platform/render/gl_mesh_programs.h"
#include "platform/render/render_queue.h"

class Camera;
class Material;
class Mesh;

struct ParticleVertex {
  float pos[3], uv[2], color[4];
};

struct PreparedDraw {
  const DrawItem* item = nullptr;
  MeshFeatures features;
  int firstBone = 0, boneCount = 0;
  size_t firstParticleVertex = 0, particleVertexCount = 0;
  bool linearOnly = false;          // the texture is magnified everywhere: its mipmaps would never be read
  size_t keyBegin = 0, keyEnd = 0;  // this draw's bytes in the frame key
  float nearest = 0, farthest = 0;  // distance along the view of its bounds, with a margin (meshes)
  // The draw's identity from frame to frame: its renderer or particle system.
  const void* id() const;
};

class DrawPreparation {
 public:
  // Builds the queue for `cam` on a w × h target and adds the camera, the lights and every draw to `key`.
  void Prepare(Camera& cam, int w, int h, FrameKey& key);
  // Pixels of the w × h target the draw can touch (a little more; the whole target when it reaches
  // behind the camera).
  PixelRect ScreenRect(const PreparedDraw& d, int w, int h);

  std::vector<PreparedDraw> opaque, transparent;
  std::vector<Matrix4x4> bones;
  std::vector<ParticleVertex> particleVerts;
  Matrix4x4 view{1}, proj{1};
  size_t sceneKeyBegin = 0, sceneKeyEnd = 0;  // the camera and lights in the key
  const RenderQueue& queue() const { return queue_; }

 private:
  PreparedDraw PrepareMesh(const DrawItem& item, int w, int h, FrameKey& key);
  PreparedDraw PrepareParticles(const DrawItem& item, FrameKey& key);
  void DepthRange(PreparedDraw& d) const;
  // The box of a mesh's vertices in its own space and, for a skinned mesh, per bone the box of the
  // vertices it moves, worked out once per mesh version.
  struct CachedBounds {
    uint64_t version = 0;
    Bounds bounds;
    std::vector<Bounds> perBone;
    int64_t lastUsed = 0;
  };
  const CachedBounds& VertexBounds(const Mesh& m);
  RenderQueue queue_;
  std::unordered_map<uint64_t, CachedBounds> meshBounds_;
};
