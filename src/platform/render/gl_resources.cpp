/*
 * Mirrors meshes and textures into GL objects, one entry per id() in each map. Both Upload
 * overloads take the same path: stamp the entry with the current frame, return at once when the
 * stored version still matches, otherwise refill the entry under its existing GL names. Collect
 * reads those stamps to drop stale entries, so a draw must go through Upload each frame to keep
 * its entry alive. The destructor deletes what is left and, like the other methods, needs the GL
 * context current.
 */
#include "platform/render/gl_resources.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/engine/time.h"
#include "platform/render/gl_mipmaps.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace {
// Interleaved vertex of the mesh buffers.
struct Vertex {
  // The attribute pointers in Upload take their offsets from this struct, and the shader locations
  // 0 to 5 follow its field order. A change here needs the matching change there.
  float pos[3], normal[3], uv[2];
  uint16_t joints[4];
  float weights[4];
  float color[4];
};
}  // namespace

GlResources::~GlResources() {
  for (auto& [id, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
  }
  for (auto& [id, g] : textures_) glDeleteTextures(1, &g.tex);
}

// The reference points into meshes_: it survives later insertions, but not a Collect that erases
// the entry.
const GpuMesh& GlResources::Upload(const Mesh& m) {
  GpuMesh& g = meshes_[m.id()];
  g.lastUsed = Time::frameCount();
  if (g.vao && g.version == m.version()) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
  }
  // The vertex array alone decides the count. Normals, coordinates, weights and colours that are
  // missing or too short are filled per vertex with defaults, so an unskinned mesh gets full
  // weight on bone 0 and an uncoloured one gets white.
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
  // The vertex array object records the element buffer binding and the attribute pointers, so it
  // must be bound before both.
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
  // With GL_FALSE and the float variant of the call, joint 5 reaches the shader as 5.0, not as a
  // fraction of 65535.
  glVertexAttribPointer(3, 4, GL_UNSIGNED_SHORT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, joints)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, weights)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  // Unbound so that a later element buffer binding elsewhere does not replace the one recorded in
  // this mesh.
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.triangles.size());
  g.version = m.version();
  return g;
}

unsigned GlResources::Upload(const Texture& t) {
  GpuTexture& g = textures_[t.id()];
  g.lastUsed = Time::frameCount();
  // Filter and wrap modes are set further down, so a changed mode reaches GL only together with a
  // new version.
  if (g.tex && g.version == t.version()) return g.tex;
  if (!g.tex) glGenTextures(1, &g.tex);
  glBindTexture(GL_TEXTURE_2D, g.tex);
  GlUploadMipmapped(t.width(), t.height(), t.pixels().data());
  t.ReleasePixels();  // the GL copy is the one drawn; the file still has them
  const bool point = t.filterMode == FilterMode::Point;
  // Point sampling reads the base level only; the smooth mode blends between mip levels when
  // minifying.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  const GLint wrap = t.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  g.version = t.version();
  return g.tex;
}

// Sweeps on frames divisible by 150 and frees entries idle for more than 300 frames. An entry last
// used in frame 100 survives the sweep at 300 (idle 200) and goes at 450 (idle 350).
void GlResources::Collect() {
  const int64_t now = Time::frameCount();
  if (now % 150 != 0) return;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (now - it->second.lastUsed > 300) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      // erase returns the next iterator, so only the other branch advances.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (now - it->second.lastUsed > 300) {
      glDeleteTextures(1, &it->second.tex);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}
