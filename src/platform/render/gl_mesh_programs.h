#pragma once
// GlMeshPrograms: the 3D renderer's GLSL programs. The mesh program is compiled per feature set on first
// use (defines instead of run-time branches, so a fragment pays only for the lighting, fog and texture it
// uses); the particle program when the first particles are drawn. Needs the renderer's current context.
#include <cstdint>

#include "platform/engine/math.h"

// What a mesh draw needs of its program: one compiled variant per distinct set.
struct MeshFeatures {
  bool lit = false;
  bool textured = false;
  bool skinned = false;
  int8_t fogMode = -1;  // -1 off, else FogMode
  int Index() const { return (lit ? 1 : 0) | (textured ? 2 : 0) | (skinned ? 4 : 0) | ((fogMode + 1) << 3); }
};

struct MeshProgram {
  unsigned id = 0;
  bool built = false;
  int model = -1, view = -1, proj = -1, bones = -1, texScale = -1, tex = -1, color = -1, lightDir = -1, lightColor = -1,
      ambient = -1, fogParams = -1, fogColor = -1;
  uint64_t sceneFrame = 0;  // the frame whose camera and lights it holds
};

class GlMeshPrograms {
 public:
  static constexpr int kVariants = 32;
  GlMeshPrograms() = default;
  ~GlMeshPrograms();
  GlMeshPrograms(const GlMeshPrograms&) = delete;
  GlMeshPrograms& operator=(const GlMeshPrograms&) = delete;

  // Binds the variant and gives it the frame's camera and lights (RenderSettings) once per frame.
  MeshProgram& Use(MeshFeatures f, uint64_t frame, const Matrix4x4& view, const Matrix4x4& proj);
  // Binds the particle program with the frame's view-projection; false when it did not build.
  bool UseParticles(const Matrix4x4& viewProjection);

 private:
  MeshProgram& ProgramFor(MeshFeatures f);
  MeshProgram programs_[kVariants];
  unsigned particle_ = 0;
  bool particleBuilt_ = false;
  int particleViewProj_ = -1, particleTex_ = -1;
};
