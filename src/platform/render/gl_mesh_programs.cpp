/*
 * Builds shader variants on demand and loads the uniforms that a whole frame shares. Use picks a
 * slot through ProgramFor, which compiles it on the first request, then binds it and sets camera,
 * light and fog values if the slot does not hold this frame's yet. Uniforms that differ per draw
 * are left to the caller, which finds their locations in the returned MeshProgram. Particles have
 * one separate program, whose matrix is set at every bind.
 */
#include "platform/render/gl_mesh_programs.h"

#include <epoxy/gl.h>

#include <string>

#include "platform/render/gl_program.h"
#include "platform/render/render_settings.h"

namespace {

// Has no version line, because ProgramFor puts one in front together with the defines, and GLSL
// wants it first. View-space z goes out as the fog distance, so it has to grow away from the
// camera.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
#ifdef SKINNED
uniform mat4 uBones[64];
#endif
uniform vec2 uTexScale;
out vec3 vNormal;
out vec2 vUV;
out float vDepth;
out vec4 vColor;
void main() {
  vColor = aColor;
  vec4 p = vec4(aPos, 1.0);
  vec3 n = aNormal;
#ifdef SKINNED
  mat4 s = aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)] +
           aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)];
  p = s * p;
  n = mat3(s) * n;
#endif
  vec4 world = uModel * p;
  vNormal = mat3(uModel) * n;
  vUV = aUV * uTexScale;
  vec4 viewPos = uView * world;
  vDepth = viewPos.z;
  gl_Position = uProj * viewPos;
}
)";

// A fog factor of 1 keeps the surface colour and 0 gives pure fog. In mode 0 with start 10 and end
// 50, a depth of 20 gives (50 - 20) / 40 = 0.75. The lower bound of 1e-5 avoids a division by zero
// when start equals end. Lighting and fog change only rgb, so alpha reaches blending as texture
// and colours made it.
const char* kMeshFs = R"(
in vec3 vNormal;
in vec2 vUV;
in float vDepth;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogParams;  // start, end, density
uniform vec3 uFogColor;
out vec4 fragColor;
float fogFactor(float d) {
#if FOG_MODE == 0
  return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-5), 0.0, 1.0);
#elif FOG_MODE == 1
  return clamp(exp(-uFogParams.z * d), 0.0, 1.0);
#elif FOG_MODE == 2
  float k = uFogParams.z * d;
  return clamp(exp(-k * k), 0.0, 1.0);
#else
  return 1.0;
#endif
}
void main() {
#ifdef TEXTURED
  vec4 c = texture(uTex, vUV) * uColor * vColor;
#else
  vec4 c = uColor * vColor;  // the white texture's texel is exactly 1
#endif
#ifdef LIT
  float d = max(dot(normalize(vNormal), -normalize(uLightDir)), 0.0);
  c.rgb *= uAmbient + uLightColor * d;
#endif
#if FOG_MODE >= 0
  c.rgb = mix(uFogColor, c.rgb, fogFactor(vDepth));
#endif
  fragColor = c;
}
)";

// Complete with its version line, since it is linked without defines. Positions are taken as world
// space: there is no model matrix.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kParticleFs = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

}  // namespace

GlMeshPrograms::~GlMeshPrograms() {
  for (MeshProgram& p : programs_) {
    if (p.id) glDeleteProgram(p.id);
  }
  if (particle_) glDeleteProgram(particle_);
}

MeshProgram& GlMeshPrograms::ProgramFor(MeshFeatures f) {
  // Lit and textured with fogMode 1 gives 1 + 2 + (2 << 3) = 19. All three flags with fogMode 2
  // give 31, the last slot, so a higher mode would need a larger kVariants.
  MeshProgram& p = programs_[f.Index()];
  if (p.built) return p;
  // Set before linking, so a variant that fails is not compiled and logged again at each draw.
  p.built = true;
  std::string defines = "#version 330 core\n";
  if (f.lit) defines += "#define LIT 1\n";
  if (f.textured) defines += "#define TEXTURED 1\n";
  if (f.skinned) defines += "#define SKINNED 1\n";
  defines += "#define FOG_MODE " + std::to_string(f.fogMode) + "\n";
  p.id = GlLinkProgram((defines + kMeshVs).c_str(), (defines + kMeshFs).c_str(), "GlRenderer");
  // A uniform the variant does not use has location -1, which glUniform calls ignore, so Use can
  // set the light values without asking whether the variant is lit.
  auto loc = [&](const char* n) { return p.id ? glGetUniformLocation(p.id, n) : -1; };
  p.model = loc("uModel");
  p.view = loc("uView");
  p.proj = loc("uProj");
  p.bones = loc("uBones");
  p.texScale = loc("uTexScale");
  p.tex = loc("uTex");
  p.color = loc("uColor");
  p.lightDir = loc("uLightDir");
  p.lightColor = loc("uLightColor");
  p.ambient = loc("uAmbient");
  p.fogParams = loc("uFogParams");
  p.fogColor = loc("uFogColor");
  return p;
}

MeshProgram& GlMeshPrograms::Use(MeshFeatures f, uint64_t frame, const Matrix4x4& view, const Matrix4x4& proj) {
  MeshProgram& p = ProgramFor(f);
  glUseProgram(p.id);
  // Uniform values stay with the program object, so later draws of the frame only need the bind. A
  // new camera under the same frame number would not be picked up, and numbers must start above 0,
  // the initial sceneFrame. Callers check id before drawing, as a failed variant is returned too.
  if (p.sceneFrame == frame || !p.id) return p;
  p.sceneFrame = frame;
  glUniformMatrix4fv(p.view, 1, GL_FALSE, &view[0][0]);
  glUniformMatrix4fv(p.proj, 1, GL_FALSE, &proj[0][0]);
  const Vector3 ld = RenderSettings::lightDirection;
  glUniform3f(p.lightDir, ld.x, ld.y, ld.z);
  const Color lc = RenderSettings::lightColor, am = RenderSettings::ambientLight, fc = RenderSettings::fogColor;
  glUniform3f(p.lightColor, lc.r, lc.g, lc.b);
  glUniform3f(p.ambient, am.r, am.g, am.b);
  glUniform3f(p.fogColor, fc.r, fc.g, fc.b);
  glUniform3f(p.fogParams, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
              RenderSettings::fogDensity);
  // Texture unit 0 is where the renderer binds the material's texture.
  glUniform1i(p.tex, 0);
  return p;
}

bool GlMeshPrograms::UseParticles(const Matrix4x4& viewProjection) {
  if (!particleBuilt_) {
    particleBuilt_ = true;
    particle_ = GlLinkProgram(kParticleVs, kParticleFs, "GlRenderer");
    particleViewProj_ = glGetUniformLocation(particle_, "uViewProj");
    particleTex_ = glGetUniformLocation(particle_, "uTex");
  }
  if (!particle_) return false;
  glUseProgram(particle_);
  glUniformMatrix4fv(particleViewProj_, 1, GL_FALSE, &viewProjection[0][0]);
  glUniform1i(particleTex_, 0);
  return true;
}
