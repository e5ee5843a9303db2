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

// The mesh program is compiled per feature set (see MeshFeatures): the defines below take the place of
// run-time branches, so a fragment pays only for the lighting, fog and texture it uses.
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

// What a mesh draw needs of its program: one compiled variant per distinct set.
struct MeshFeatures {
  bool lit = false;
  bool textured = false;
  bool skinned = false;
  int8_t fogMode = -1;  // -1 off, else FogMode
  int Index() const { return (lit ? 1 : 0) | (textured ? 2 : 0) | (skinned ? 4 : 0) | ((fogMode + 1) << 3); }
};
constexpr int kMeshVariants = 32;

struct MeshProgram {
  GLuint id = 0;
  bool built = false;
  GLint model = -1, view = -1, proj = -1, bones = -1, texScale = -1, tex = -1, color = -1, lightDir = -1,
        lightColor = -1, ambient = -1, fogParams = -1, fogColor = -1;
  uint64_t sceneFrame = 0;  // the frame whose camera and lights it holds
};

// One draw of the frame, worked out before anything is drawn so that the frame can be compared with the
// last one.
struct PreparedDraw {
  const DrawItem* item = nullptr;
  MeshFeatures features;
  int firstBone = 0, boneCount = 0;
  size_t firstParticleVertex = 0, particleVertexCount = 0;
  bool linearOnly = false;          // the texture is magnified everywhere: its mipmaps would never be read
  size_t keyBegin = 0, keyEnd = 0;  // this draw's bytes in the frame key
  float nearest = 0, farthest = 0;  // distance along the view of its bounds, with a margin
};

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

}  // namespace

struct GlRenderer::Impl {
  MeshProgram meshPrograms[kMeshVariants];
  GLuint particleProgram = 0;
  bool particleProgramBuilt = false;  // compiled when the first particles are drawn
  struct {
    GLint viewProj, tex;
  } pu{};
  GLuint linearSampler[2] = {0, 0};  // clamp, repeat
  GLuint fbo = 0, colorTex = 0, depthRb = 0;
  int targetW = 0, targetH = 0;
  int drawableW = 0, drawableH = 0;
  GLuint particleVao = 0, particleVbo = 0;
  std::vector<ParticleVertex> particleVerts;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  RenderQueue queue;
  bool haveFrame = false;
  bool invalid = true;
  bool invalidLayer = false;
  uint64_t frame = 0;
  std::vector<Matrix4x4> bones;
  std::vector<PreparedDraw> opaque, transparent;
  FrameKey key, lastKey;
  size_t sceneKeyEnd = 0;  // the key's bytes up to here: target, camera, lights

  // The background layer: the opaque draws that did not change, when they lie behind everything that
  // did, are drawn first and kept (colour and depth) after them; while they stay the same the layer is
  // copied back instead of drawn again. Order among draws with no depth in common cannot change a pixel.
  struct Layer {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
    bool valid = false;
    std::vector<uint8_t> key;
  } layer;
  std::vector<uint8_t> layerKey, lastLayerKey;
  size_t layerCount = 0;  // opaque[0, layerCount) make up the layer this frame
  std::unordered_map<const Renderer*, std::pair<size_t, size_t>> lastOpaque;  // key ranges in lastKey

  // Reorders opaque so that the unchanged draws that may form the layer come first; fills layerKey.
  void ChooseLayer() {
    std::unordered_map<const Renderer*, std::pair<size_t, size_t>> now;
    std::vector<bool> in(opaque.size(), false);
    for (size_t i = 0; i < opaque.size(); ++i) {
      const PreparedDraw& d = opaque[i];
      now[d.item->renderer] = {d.keyBegin, d.keyEnd};
      const auto it = lastOpaque.find(d.item->renderer);
      in[i] = it != lastOpaque.end() && it->second.second - it->second.first == d.keyEnd - d.keyBegin &&
              std::memcmp(lastKey.data() + it->second.first, key.data() + d.keyBegin, d.keyEnd - d.keyBegin) == 0;
    }
    lastOpaque = std::move(now);
    // A draw may move ahead of a draw left out that came before it only when it lies wholly behind it;
    // dropping one can exclude others.
    for (bool changed = true; changed;) {
      changed = false;
      float frontmostOut = -1e30f;  // of the draws left out so far in the original order
      for (size_t i = 0; i < opaque.size(); ++i) {
        if (in[i] && opaque[i].nearest <= frontmostOut + 1e-3f) {
          in[i] = false;
          changed = true;
        }
        if (!in[i]) frontmostOut = std::max(frontmostOut, opaque[i].farthest);
      }
    }
    std::vector<PreparedDraw> ordered;
    ordered.reserve(opaque.size());
    for (size_t i = 0; i < opaque.size(); ++i) {
      if (in[i]) ordered.push_back(opaque[i]);
    }
    layerCount = ordered.size();
    for (size_t i = 0; i < opaque.size(); ++i) {
      if (!in[i]) ordered.push_back(opaque[i]);
    }
    opaque = std::move(ordered);
    layerKey.assign(key.data(), key.data() + sceneKeyEnd);
    for (size_t i = 0; i < layerCount; ++i) {
      layerKey.insert(layerKey.end(), key.data() + opaque[i].keyBegin, key.data() + opaque[i].keyEnd);
    }
  }

  void CopyTarget(GLuint fromFbo, GLuint toFbo, int w, int h) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fromFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, toFbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  }

  void KeepLayer(int w, int h) {
    if (!layer.fbo || layer.w != w || layer.h != h) {
      if (!layer.fbo) {
        glGenFramebuffers(1, &layer.fbo);
        glGenTextures(1, &layer.color);
        glGenRenderbuffers(1, &layer.depth);
      }
      glBindTexture(GL_TEXTURE_2D, layer.color);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glBindRenderbuffer(GL_RENDERBUFFER, layer.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, layer.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.color, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, layer.depth);
      layer.w = w;
      layer.h = h;
      const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      if (!complete) {
        layer.valid = false;
        return;
      }
    }
    CopyTarget(fbo, layer.fbo, w, h);
    layer.valid = true;
    layer.key = layerKey;
  }
  Matrix4x4 view{1}, proj{1};

  MeshProgram& ProgramFor(MeshFeatures f) {
    MeshProgram& p = meshPrograms[f.Index()];
    if (p.built) return p;
    p.built = true;
    std::string defines = "#version 330 core\n";
    if (f.lit) defines += "#define LIT 1\n";
    if (f.textured) defines += "#define TEXTURED 1\n";
    if (f.skinned) defines += "#define SKINNED 1\n";
    defines += "#define FOG_MODE " + std::to_string(f.fogMode) + "\n";
    p.id = GlLinkProgram((defines + kMeshVs).c_str(), (defines + kMeshFs).c_str(), "GlRenderer");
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

  // Binds the program and gives it this frame's camera and lights once.
  MeshProgram& UseProgram(MeshFeatures f) {
    MeshProgram& p = ProgramFor(f);
    glUseProgram(p.id);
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
    glUniform1i(p.tex, 0);
    return p;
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

  static const Material& MaterialOf(const DrawItem& item) {
    static const Material kDefault;
    return item.material ? *item.material : kDefault;
  }

  // How far in front of the camera the draw's bounds reach (clip w: the view depth of a perspective
  // camera, whatever its handedness). Skinned bounds are only what the game set, so they get half as much
  // again on every side.
  void DepthRange(PreparedDraw& d) const {
    Bounds b = d.item->renderer->worldBounds();
    b.extents = d.features.skinned ? b.extents * 1.5f + Vector3(0.02f) : b.extents * 1.01f + Vector3(1e-3f);
    const Matrix4x4 viewProj = proj * view;
    d.nearest = 1e30f;
    d.farthest = -1e30f;
    for (int k = 0; k < 8; ++k) {
      const Vector3 c = b.center + b.extents * Vector3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
      const float depth = (viewProj * Vector4(c, 1)).w;
      d.nearest = std::min(d.nearest, depth);
      d.farthest = std::max(d.farthest, depth);
    }
  }

  // Works out one mesh draw and adds everything it depends on to the frame key.
  PreparedDraw PrepareMesh(const DrawItem& item, int w, int h) {
    const Material& mat = MaterialOf(item);
    PreparedDraw d;
    d.item = &item;
    d.keyBegin = key.size();
    key.Add('M');
    d.features.lit = mat.shader == ShaderKind::Lit;
    d.features.fogMode = RenderSettings::fog && mat.fog ? static_cast<int8_t>(RenderSettings::fogMode) : -1;
    const std::shared_ptr<Texture> tex = mat.mainTexture();
    d.features.textured = tex != nullptr;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(item.renderer); skinned && item.mesh->skinned()) {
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
    key.Add(item.mesh->id());
    key.Add(item.mesh->version());
    if (tex) {
      key.Add(tex->id());
      key.Add(tex->version());
      key.Add(tex->filterMode);
      key.Add(tex->wrapMode);
    }
    if (d.boneCount) key.AddBytes(&bones[d.firstBone], sizeof(Matrix4x4) * d.boneCount);
    DepthRange(d);
    d.keyEnd = key.size();
    return d;
  }

  // Camera-facing quads of one particle system, back to front, appended to particleVerts.
  PreparedDraw PrepareParticles(const DrawItem& item) {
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
    return d;
  }

  void Prepare(Camera& cam, int w, int h) {
    queue.Build(cam);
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
    for (const DrawItem& item : queue.opaque()) {
      if (item.renderer) opaque.push_back(PrepareMesh(item, w, h));
    }
    for (const DrawItem& item : queue.transparent()) {
      if (item.particles) {
        transparent.push_back(PrepareParticles(item));
      } else if (item.renderer) {
        transparent.push_back(PrepareMesh(item, w, h));
      }
    }
    key.Add(opaque.size());  // where blending starts
    key.Add(transparent.size());
  }

  void BindTexture(const Material* mat, bool linearOnly) {
    std::shared_ptr<Texture> tex = mat ? mat->mainTexture() : nullptr;
    const Texture& t = tex ? *tex : *Texture::White();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Upload(t));
    glBindSampler(0, linearOnly ? linearSampler[t.wrapMode == TextureWrapMode::Repeat ? 1 : 0] : 0);
  }

  // Uploads the draw's own uniforms and, when `draw`, draws it.
  bool DrawMesh(const PreparedDraw& d, bool draw) {
    const DrawItem& item = *d.item;
    const Material& mat = MaterialOf(item);
    MeshProgram& p = UseProgram(d.features);
    if (!p.id) return false;
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &item.model[0][0]);
    glUniform4f(p.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    glUniform2f(p.texScale, mat.textureScale.x, mat.textureScale.y);
    if (d.boneCount) glUniformMatrix4fv(p.bones, d.boneCount, GL_FALSE, &bones[d.firstBone][0][0]);
    if (!draw) return false;
    BindTexture(item.material, d.linearOnly);
    GpuMesh& g = Upload(*item.mesh);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    return true;
  }

  void DrawParticles(const PreparedDraw& d, const Camera& cam) {
    if (!particleProgramBuilt) {
      particleProgramBuilt = true;
      particleProgram = GlLinkProgram(kParticleVs, kParticleFs, "GlRenderer");
      pu = {glGetUniformLocation(particleProgram, "uViewProj"), glGetUniformLocation(particleProgram, "uTex")};
    }
    glUseProgram(particleProgram);
    const Matrix4x4 vp = cam.viewProjection();
    glUniformMatrix4fv(pu.viewProj, 1, GL_FALSE, &vp[0][0]);
    glUniform1i(pu.tex, 0);
    BindTexture(d.item->material, false);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.particleVertexCount * sizeof(ParticleVertex)),
                 &particleVerts[d.firstParticleVertex], GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.particleVertexCount));
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
  Impl& I = *impl_;
  GlNewContext();
  glGenSamplers(2, I.linearSampler);
  for (int k = 0; k < 2; ++k) {
    glSamplerParameteri(I.linearSampler[k], GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(I.linearSampler[k], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = k == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(I.linearSampler[k], GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(I.linearSampler[k], GL_TEXTURE_WRAP_T, wrap);
  }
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
  glDeleteSamplers(2, I.linearSampler);
  if (I.layer.fbo) {
    glDeleteFramebuffers(1, &I.layer.fbo);
    glDeleteTextures(1, &I.layer.color);
    glDeleteRenderbuffers(1, &I.layer.depth);
  }
  if (I.fbo) glDeleteFramebuffers(1, &I.fbo);
  if (I.colorTex) glDeleteTextures(1, &I.colorTex);
  if (I.depthRb) glDeleteRenderbuffers(1, &I.depthRb);
  for (MeshProgram& p : I.meshPrograms) {
    if (p.id) glDeleteProgram(p.id);
  }
  if (I.particleProgram) glDeleteProgram(I.particleProgram);
}

void GlRenderer::SetDrawableSize(int width, int height) {
  impl_->drawableW = width;
  impl_->drawableH = height;
}

void GlRenderer::Invalidate() {
  impl_->invalid = true;
  impl_->invalidLayer = true;
}

void GlRenderer::PrepareOnly() {
  Impl& I = *impl_;
  Camera* cam = Camera::main();
  if (!cam) return;
  ++I.frame;
  I.key.Clear();
  I.Prepare(*cam, Screen::width(), Screen::height());
  for (const PreparedDraw& d : I.opaque) I.DrawMesh(d, false);
  for (const PreparedDraw& d : I.transparent) {
    if (!d.item->particles) I.DrawMesh(d, false);
  }
}

bool GlRenderer::Render() {
  Impl& I = *impl_;
  stats_ = {};
  ++I.frame;
  const int w = Screen::width(), h = Screen::height();
  I.key.Clear();
  I.key.Add(w);
  I.key.Add(h);
  I.key.Add(I.drawableW);
  I.key.Add(I.drawableH);
  Camera* cam = Camera::main();
  const Color bg = cam ? (RenderSettings::fog ? RenderSettings::fogColor : cam->backgroundColor) : Color::Black();
  I.key.Add(bg);
  I.key.Add(cam != nullptr);
  if (cam) I.Prepare(*cam, w, h);
  const std::vector<RenderPass*> passes = RenderPasses::all();
  for (RenderPass* pass : passes) pass->Prepare(w, h, I.key);
  const bool unchanged = I.haveFrame && !I.invalid && I.key == I.lastKey;
  if (cam) I.ChooseLayer();
  std::swap(I.key, I.lastKey);
  // Nothing is uploaded or collected for a frame left as it was: what it shows must stay on the GPU.
  if (unchanged && skipUnchanged) return false;
  I.invalid = false;

  I.EnsureTarget(w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, I.fbo);
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // The kept layer holds the clear and its draws; it serves while both are what this frame would draw.
  const bool useLayer = cam && skipUnchanged && I.layerCount > 0;
  const bool restored = useLayer && I.layer.valid && I.layer.key == I.layerKey && !I.invalidLayer;
  I.invalidLayer = false;
  if (restored) {
    I.CopyTarget(I.layer.fbo, I.fbo, w, h);
  } else {
    glClearColor(bg.r, bg.g, bg.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  if (cam) {
    stats_.culled = I.queue.culled();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    for (size_t i = restored ? I.layerCount : 0; i < I.opaque.size(); ++i) {
      stats_.drawCalls += I.DrawMesh(I.opaque[i], true) ? 1 : 0;
      // Kept once the same layer has been drawn two frames running.
      if (i + 1 == I.layerCount && useLayer && I.layerKey == I.lastLayerKey) I.KeepLayer(w, h);
    }
    stats_.layerRestored = restored;
    std::swap(I.layerKey, I.lastLayerKey);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const PreparedDraw& d : I.transparent) {
      if (d.item->particles) {
        I.DrawParticles(d, *cam);
        stats_.particles += static_cast<int>(d.particleVertexCount / 6);
        ++stats_.drawCalls;
      } else {
        stats_.drawCalls += I.DrawMesh(d, true) ? 1 : 0;
      }
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glBindSampler(0, 0);
  }

  // The UI and other 2D passes, with the state RenderPasses documents.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (RenderPass* pass : passes) {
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
  return true;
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

bool GlRenderer::SaveFramePng(const std::string& path, int width, int height) const {
  int w = 0, h = 0;
  auto px = ReadFrame(w, h);
  if (px.empty()) return false;
  if (width > 0 && height > 0 && (width != w || height != h)) {
    // The picture the window shows: the frame scaled with the window's own linear blit.
    const Impl& I = *impl_;
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, I.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    std::vector<uint8_t> scaled(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, scaled.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    w = width;
    h = height;
    px.assign(scaled.size(), 255);
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
      for (size_t i = 0; i < row; ++i)
        if (i % 4 != 3) px[y * row + i] = scaled[(h - 1 - y) * row + i];
  }
  return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
}
