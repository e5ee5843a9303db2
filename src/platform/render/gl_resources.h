#pragma once
// GlResources: the GPU copies of meshes and textures, made on first use and again when their version
// changes, and freed when no draw used them for a few seconds. Needs the renderer's current context.
#include <cstdint>
#include <unordered_map>

class Mesh;
class Texture;

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ebo = 0;
  int count = 0;
  uint64_t version = 0;
  int64_t lastUsed = 0;
};

class GlResources {
 public:
  GlResources() = default;
  ~GlResources();
  GlResources(const GlResources&) = delete;
  GlResources& operator=(const GlResources&) = delete;

  const GpuMesh& Upload(const Mesh& m);
  unsigned Upload(const Texture& t);
  // Frees what was not used in the last ten seconds of frames (checked every five).
  void Collect();

 private:
  struct GpuTexture {
    unsigned tex = 0;
    uint64_t version = 0;
    int64_t lastUsed = 0;
  };
  std::unordered_map<uint64_t, GpuMesh> meshes_;
  std::unordered_map<uint64_t, GpuTexture> textures_;
};
