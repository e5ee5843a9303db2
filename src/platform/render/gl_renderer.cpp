#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

namespace {

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProj;
uniform int uSkinned;
uniform mat4 uBones[64];
uniform vec2 uTexScale;
out vec3 vNormal;
out vec2 vUV;
out float vDepth;
out vec4 vColor;
void main() {
  vColor = aColor;
  vec4 p = vec4(aPos, 1.0);
  vec3 n = aNormal;
  if (uSkinned != 0) {
    mat4 s = aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)] +
             aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)];
    p = s * p;
    n = mat3(s) * n;
  }
  vec4 world = uModel * p;
  vNormal = mat3(uModel) * n;
  vUV = aUV * uTexScale;
  vec4 viewPos = uView * world;
  vDepth = viewPos.z;
  gl_Position = uProj * viewPos;
}
)";

const char* kFogGlsl = R"(
uniform int uFogMode;  // -1 off, 0 linear, 1 exponential, 2 exponential squared
uniform vec3 uFogParams;  // start, end, density
uniform vec3 uFogColor;
float fogFactor(float d) {
  if (uFogMode == 0) return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-5), 0.0, 1.0);
  if (uFogMode == 1) return clamp(exp(-uFogParams.z * d), 0.0, 1.0);
  if (uFogMode == 2) { float k = uFogParams.z * d; return clamp(exp(-k * k), 0.0, 1.0); }
  return 1.0;
}
)";

const char* kMeshFs = R"(
in vec3 vNormal;
in vec2 vUV;
in float vDepth;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTex, vUV) * uColor * vColor;
  if (uLit != 0) {
    float d = max(dot(normalize(vNormal), -normalize(uLightDir)), 0.0);
    c.rgb *= uAmbient + uLightColor * d;
  }
  c.rgb = mix(uFogColor, c.rgb, fogFactor(vDepth));
  fragColor = c;
}
)";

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

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei count = 0;
  uint64_t version = 0;
  int64_t lastUsed = 0;
};
struct GpuTexture {
  GLuint tex = 0;
  uint64_t version = 0;
  int64_t lastUsed = 0;
};

// Interleaved vertex of the mesh buffers.
struct Vertex {
  float pos[3], normal[3], uv[2];
  uint16_t joints[4];
  float weights[4];
  float color[4];
};
struct ParticleVertex {
  float pos[3], uv[2], color[4];
};

}  // namespace

struct GlRenderer::Impl {
  GLuint meshProgram = 0, particleProgram = 0;
  struct {
    GLint model, view, proj, skinned, bones, texScale, tex, color, lit, lightDir, lightColor, ambient, fogMode,
        fogParams, fogColor;
  } mu{};
  struct {
    GLint viewProj, tex;
  } pu{};
  GLuint fbo = 0, colorTex = 0, depthRb = 0;
  int targetW = 0, targetH = 0;
  int drawableW = 0, drawableH = 0;
  GLuint particleVao = 0, particleVbo = 0;
  std::vector<ParticleVertex> particleVerts;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  RenderQueue queue;
  bool haveFrame = false;
  Matrix4x4 bones[SkinnedMeshRenderer::kMaxBones];

  void EnsureTarget(int w, int h) {
    if (fbo && w == targetW && h == targetH) return;
    if (!fbo) glGenFramebuffers(1, &fbo);
    if (!colorTex) glGenTextures(1, &colorTex);
    if (!depthRb) glGenRenderbuffers(1, &depthRb);
    glBindTexture(GL_TEXTURE_2D, colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Debug::LogError("GlRenderer: the off-screen target is incomplete");
    }
    targetW = w;
    targetH = h;
  }

  GpuMesh& Upload(const Mesh& m) {
    GpuMesh& g = meshes[m.id()];
    g.lastUsed = Time::frameCount();
    if (g.vao && g.version == m.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
    }
    std::vector<Vertex> verts(m.vertices.size());
    for (size_t i = 0; i < verts.size(); ++i) {
      Vertex& v = verts[i];
      std::memcpy(v.pos, &m.vertices[i], sizeof v.pos);
      const Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
      std::memcpy(v.normal, &n, sizeof v.normal);
      const Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2(0);
      std::memcpy(v.uv, &uv, sizeof v.uv);
      const BoneWeight w = i < m.boneWeights.size() ? m.boneWeights[i] : BoneWeight{};
      for (int k = 0; k < 4; ++k) {
        v.joints[k] = w.index[k];
        v.weights[k] = w.weight[k];
      }
      const Color c = i < m.colors.size() ? m.colors[i] : Color::White();
      v.color[0] = c.r;
      v.color[1] = c.g;
      v.color[2] = c.b;
      v.color[3] = c.a;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles.size() * sizeof(uint32_t)),
                 m.triangles.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_SHORT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, joints)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, weights)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(m.triangles.size());
    g.version = m.version();
    return g;
  }

  GLuint Upload(const Texture& t) {
    GpuTexture& g = textures[t.id()];
    g.lastUsed = Time::frameCount();
    if (g.tex && g.version == t.version()) return g.tex;
    if (!g.tex) glGenTextures(1, &g.tex);
    glBindTexture(GL_TEXTURE_2D, g.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    const bool point = t.filterMode == FilterMode::Point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = t.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = t.version();
    return g.tex;
  }

  // Frees GPU copies of meshes and textures no renderer drew for a few seconds.
  void Collect() {
    const int64_t now = Time::frameCount();
    if (now % 150 != 0) return;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (now - it->second.lastUsed > 300) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ebo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (now - it->second.lastUsed > 300) {
        glDeleteTextures(1, &it->second.tex);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  void SetSceneUniforms(const Camera& cam) {
    glUseProgram(meshProgram);
    const Matrix4x4 view = cam.worldToCameraMatrix(), proj = cam.projectionMatrix();
    glUniformMatrix4fv(mu.view, 1, GL_FALSE, &view[0][0]);
    glUniformMatrix4fv(mu.proj, 1, GL_FALSE, &proj[0][0]);
    const Vector3 ld = RenderSettings::lightDirection;
    glUniform3f(mu.lightDir, ld.x, ld.y, ld.z);
    const Color lc = RenderSettings::lightColor, am = RenderSettings::ambientLight, fc = RenderSettings::fogColor;
    glUniform3f(mu.lightColor, lc.r, lc.g, lc.b);
    glUniform3f(mu.ambient, am.r, am.g, am.b);
    glUniform3f(mu.fogColor, fc.r, fc.g, fc.b);
    glUniform3f(mu.fogParams, RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
                RenderSettings::fogDensity);
    glUniform1i(mu.tex, 0);
  }

  // Uniforms of one item; returns false when there is nothing to draw.
  bool SetItemUniforms(const DrawItem& item) {
    const Material* mat = item.material;
    static const Material kDefault;
    if (!mat) mat = &kDefault;
    glUniformMatrix4fv(mu.model, 1, GL_FALSE, &item.model[0][0]);
    glUniform4f(mu.color, mat->color.r, mat->color.g, mat->color.b, mat->color.a);
    glUniform2f(mu.texScale, mat->textureScale.x, mat->textureScale.y);
    glUniform1i(mu.lit, mat->shader == ShaderKind::Lit ? 1 : 0);
    glUniform1i(mu.fogMode, RenderSettings::fog && mat->fog ? static_cast<int>(RenderSettings::fogMode) : -1);
    int nBones = 0;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(item.renderer); skinned && item.mesh->skinned()) {
      nBones = skinned->ComputeSkinMatrices(bones);
      if (nBones > 0) glUniformMatrix4fv(mu.bones, nBones, GL_FALSE, &bones[0][0][0]);
    }
    glUniform1i(mu.skinned, nBones > 0 ? 1 : 0);
    return true;
  }

  void BindTexture(const Material* mat) {
    std::shared_ptr<Texture> tex = mat ? mat->mainTexture() : nullptr;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Upload(tex ? *tex : *Texture::White()));
  }

  int DrawMeshes(const std::vector<DrawItem>& items, bool draw) {
    int calls = 0;
    const Material* bound = nullptr;
    bool first = true;
    for (const DrawItem& item : items) {
      if (!item.renderer) continue;
      SetItemUniforms(item);
      if (!draw) continue;
      if (first || item.material != bound) {
        BindTexture(item.material);
        bound = item.material;
        first = false;
      }
      GpuMesh& g = Upload(*item.mesh);
      glBindVertexArray(g.vao);
      glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
      ++calls;
    }
    return calls;
  }

  int DrawParticles(const DrawItem& item, const Camera& cam) {
    const ParticleSystem& ps = *item.particles;
    const Matrix4x4 view = cam.worldToCameraMatrix();
    const Vector3 right(view[0][0], view[1][0], view[2][0]);
    const Vector3 up(view[0][1], view[1][1], view[2][1]);
    const Vector3 fwd(view[0][2], view[1][2], view[2][2]);
    // Back to front within the system too.
    std::vector<const ParticleSystem::Particle*> order;
    order.reserve(ps.particles().size());
    for (const auto& p : ps.particles()) order.push_back(&p);
    std::sort(order.begin(), order.end(),
              [&fwd](auto* a, auto* b) { return glm::dot(a->position, fwd) > glm::dot(b->position, fwd); });
    particleVerts.clear();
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
    glUseProgram(particleProgram);
    const Matrix4x4 vp = cam.viewProjection();
    glUniformMatrix4fv(pu.viewProj, 1, GL_FALSE, &vp[0][0]);
    glUniform1i(pu.tex, 0);
    BindTexture(item.material);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts.size() * sizeof(ParticleVertex)),
                 particleVerts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts.size()));
    return static_cast<int>(order.size());
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
  Impl& I = *impl_;
  const std::string meshFs = std::string("#version 330 core\n") + kFogGlsl + kMeshFs;
  I.meshProgram = GlLinkProgram(kMeshVs, meshFs.c_str(), "GlRenderer");
  I.particleProgram = GlLinkProgram(kParticleVs, kParticleFs, "GlRenderer");
  auto loc = [&](const char* n) { return glGetUniformLocation(I.meshProgram, n); };
  I.mu = {loc("uModel"),      loc("uView"),    loc("uProj"),    loc("uSkinned"),   loc("uBones"),
          loc("uTexScale"),   loc("uTex"),     loc("uColor"),   loc("uLit"),       loc("uLightDir"),
          loc("uLightColor"), loc("uAmbient"), loc("uFogMode"), loc("uFogParams"), loc("uFogColor")};
  I.pu = {glGetUniformLocation(I.particleProgram, "uViewProj"), glGetUniformLocation(I.particleProgram, "uTex")};
  glGenVertexArrays(1, &I.particleVao);
  glGenBuffers(1, &I.particleVbo);
  glBindVertexArray(I.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, I.particleVbo);
  const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
  glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
  Impl& I = *impl_;
  for (auto& [id, g] : I.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  for (auto& [id, g] : I.textures) glDeleteTextures(1, &g.tex);
  glDeleteVertexArrays(1, &I.particleVao);
  glDeleteBuffers(1, &I.particleVbo);
  if (I.fbo) glDeleteFramebuffers(1, &I.fbo);
  if (I.colorTex) glDeleteTextures(1, &I.colorTex);
  if (I.depthRb) glDeleteRenderbuffers(1, &I.depthRb);
  glDeleteProgram(I.meshProgram);
  glDeleteProgram(I.particleProgram);
}

void GlRenderer::SetDrawableSize(int width, int height) {
  impl_->drawableW = width;
  impl_->drawableH = height;
}

void GlRenderer::PrepareOnly() {
  Impl& I = *impl_;
  Camera* cam = Camera::main();
  if (!cam) return;
  I.queue.Build(*cam);
  I.SetSceneUniforms(*cam);
  I.DrawMeshes(I.queue.opaque(), false);
  I.DrawMeshes(I.queue.transparent(), false);
}

void GlRenderer::Render() {
  Impl& I = *impl_;
  stats_ = {};
  const int w = Screen::width(), h = Screen::height();
  I.EnsureTarget(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  Camera* cam = Camera::main();
  const Color bg = cam ? (RenderSettings::fog ? RenderSettings::fogColor : cam->backgroundColor) : Color::Black();
  glClearColor(bg.r, bg.g, bg.b, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (cam) {
    I.queue.Build(*cam);
    stats_.culled = I.queue.culled();
    I.SetSceneUniforms(*cam);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    stats_.drawCalls += I.DrawMeshes(I.queue.opaque(), true);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : I.queue.transparent()) {
      if (item.particles) {
        stats_.particles += I.DrawParticles(item, *cam);
        ++stats_.drawCalls;
        glUseProgram(I.meshProgram);
      } else {
        std::vector<DrawItem> one{item};
        stats_.drawCalls += I.DrawMeshes(one, true);
      }
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
  }

  // The UI and other 2D passes, with the state RenderPasses documents.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (RenderPass* pass : std::vector<RenderPass*>(RenderPasses::all())) {
    glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
    glViewport(0, 0, w, h);
    pass->Draw(w, h);
  }

  if (I.drawableW > 0 && I.drawableH > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, I.drawableW, I.drawableH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  I.haveFrame = true;
  I.Collect();
}

std::vector<uint8_t> GlRenderer::ReadFrame(int& width, int& height) const {
  const Impl& I = *impl_;
  width = height = 0;
  if (!I.haveFrame) return {};
  width = I.targetW;
  height = I.targetH;
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom-up; pictures top-down. The frame is opaque whatever the passes left in alpha.
  std::vector<uint8_t> out(px.size());
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(&out[y * row], &px[(height - 1 - y) * row], row);
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}

bool GlRenderer::SaveFramePng(const std::string& path) const {
  int w = 0, h = 0;
  const auto px = ReadFrame(w, h);
  if (px.empty()) return false;
  return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
}
