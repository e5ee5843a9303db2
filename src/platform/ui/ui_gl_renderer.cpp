/*
 * Turns a UiDrawList into indexed GL draws, batch by batch in list order. Each Render ages the
 * sprite textures, brings the glyph atlas up to date, finds or uploads the list's geometry, then
 * picks a program and texture per batch. Programs and sprite textures are made on first use and
 * kept. Two counters measure age: frame_ counts the Render calls that had indices to draw,
 * drawnFrames_ the engine frames in which Render ran. Everything here needs the matching GL
 * context to be current.
 */
#include "platform/ui/ui_gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/time.h"
#include "platform/render/gl_mipmaps.h"
#include "platform/render/gl_program.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/font.h"
#include "platform/ui/sprite.h"

namespace {
// Has no version line because ProgramFor puts it in front. Positions are target pixels: on a
// target 1080 wide, x = 540 lands at clip coordinate 0. The flat outputs are not interpolated, so
// the vertices of a quad should carry equal values.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in float aRadius;
layout(location = 6) in float aShade;
layout(location = 7) in vec4 aClip;
layout(location = 8) in float aClipRadius;
uniform vec2 uTarget;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec2 vHalf;
flat out float vRadius;
flat out vec4 vClip;
flat out float vClipRadius;
void main() {
  gl_Position = vec4(aPos / uTarget * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vHalf = aHalf;
  vRadius = aRadius;
  vClip = aClip;
  vClipRadius = aClipRadius;
}
)";

// Compiled once per shade and clipping (SHADE, CLIPPED): every fragment runs only its own shape's code.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec2 vHalf;
flat in float vRadius;
flat in vec4 vClip;
flat in float vClipRadius;
uniform sampler2D uSprite;
uniform sampler2D uAtlas;
out vec4 fragColor;
// Signed distance to a rounded box centred at the origin.
float roundBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
  float coverage = 1.0;
  vec4 texel = vec4(1.0);  // premultiplied
#if SHADE == 0 || SHADE == 3
  texel = texture(uSprite, vUv);
#endif
#if SHADE == 1
  coverage = texture(uAtlas, vUv).r;
#endif
#if SHADE == 2 || SHADE == 3
  float d = roundBox(vLocal, vHalf, vRadius);
  // One pixel of anti-aliasing whatever the scale: the distance is measured in pixels.
  float w = max(fwidth(d), 1e-4);
  coverage *= clamp(0.5 - d / w, 0.0, 1.0);
#endif
#if CLIPPED
  // The masks above: a pixel rectangle with rounded corners.
  vec2 c = gl_FragCoord.xy;
  vec2 centre = (vClip.xy + vClip.zw) * 0.5;
  vec2 clipHalf = max((vClip.zw - vClip.xy) * 0.5, vec2(0.0));
  float cr = min(vClipRadius, min(clipHalf.x, clipHalf.y));
  float dc = roundBox(c - centre, clipHalf, cr);
  coverage *= clamp(0.5 - dc, 0.0, 1.0);
#endif
  float a = vColor.a * coverage;
  fragColor = vec4(texel.rgb * vColor.rgb * a, texel.a * a);
}
)";

}  // namespace

UiGlRenderer& UiGlRenderer::Get() {
  // GL objects die with their context: a renderer for a new context starts afresh.
  static UiGlRenderer* r = nullptr;
  static unsigned generation = 0;
  // A reference obtained earlier dangles once the renderer is replaced here, so call Get again
  // instead of keeping one across contexts.
  if (!r || generation != GlContextGeneration()) {
    delete r;
    r = new UiGlRenderer();
    generation = GlContextGeneration();
  }
  return *r;
}

UiGlRenderer::UiGlRenderer() {
  ok_ = Init();
}

UiGlRenderer::Program& UiGlRenderer::ProgramFor(int shade, bool clipped) {
  // Shade must be 0 to 3: shade 3 clipped gives index 7, the last of the array.
  Program& p = programs_[shade * 2 + (clipped ? 1 : 0)];
  if (p.built) return p;
  // Set before linking, so a variant that fails is not compiled again for every batch; its id
  // stays 0 and Render skips it.
  p.built = true;
  const std::string defines =
      "#version 330 core\n#define SHADE " + std::to_string(shade) + "\n#define CLIPPED " + (clipped ? "1" : "0") + "\n";
  p.id = GlLinkProgram((defines + kVertex).c_str(), (defines + kFragment).c_str(), "UI shader");
  if (!p.id) return p;
  glUseProgram(p.id);
  // Uniform values stay with the program, so the texture units are set just once. A variant
  // without one of these samplers gets location -1, which GL ignores.
  glUniform1i(glGetUniformLocation(p.id, "uSprite"), 0);
  glUniform1i(glGetUniformLocation(p.id, "uAtlas"), 1);
  p.target = glGetUniformLocation(p.id, "uTarget");
  return p;
}

bool UiGlRenderer::Init() {
  const GLsizei stride = sizeof(UiVertex);
  auto attr = [&](GLuint index, GLint n, GLenum type, bool normalized, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, n, type, normalized ? GL_TRUE : GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
  };
  // Each slot has its own vertex array, which records the attribute pointers and the index buffer,
  // so Render only has to bind that. The vertex buffer must be bound before the attr calls, since
  // each pointer captures the buffer bound at that moment.
  for (Geometry& g : geometry_) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    attr(0, 2, GL_FLOAT, false, offsetof(UiVertex, x));
    attr(1, 2, GL_FLOAT, false, offsetof(UiVertex, u));
    // Colour bytes are normalized: 255 reaches the shader as 1.0.
    attr(2, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, rgba));
    attr(3, 2, GL_FLOAT, false, offsetof(UiVertex, lx));
    attr(4, 2, GL_FLOAT, false, offsetof(UiVertex, hw));
    attr(5, 1, GL_FLOAT, false, offsetof(UiVertex, radius));
    attr(6, 1, GL_FLOAT, false, offsetof(UiVertex, shade));
    attr(7, 4, GL_FLOAT, false, offsetof(UiVertex, clip));
    attr(8, 1, GL_FLOAT, false, offsetof(UiVertex, clipRadius));
  }
  glBindVertexArray(0);

  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  atlasSize_ = 0;  // storage made at the atlas's size on the first upload
  // A font loaded before this renderer (another context) has its glyphs uploaded again.
  if (Font* f = Font::GetIfLoaded()) f->atlas().MarkDirty(0, f->atlas().size());

  // Stands in where a batch has no sprite: sampling it gives 1, which leaves the vertex colour
  // unchanged.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter expects mipmaps, and with a single level the texture would count
  // as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

void UiGlRenderer::UploadAtlas() {
  Font* font = Font::GetIfLoaded();  // no text drawn yet: nothing to upload
  if (!font) return;
  FontAtlas& a = font->atlas();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Atlas rows are one byte per pixel without padding; the default alignment of 4 would skew them
  // at widths not divisible by 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (atlasSize_ != a.size()) {  // grown or cleared: new storage, all of it uploaded
    atlasSize_ = a.size();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasSize_, atlasSize_, 0, GL_RED, GL_UNSIGNED_BYTE, a.pixels());
    a.dirtyMin = a.dirtyMax = 0;
  } else if (a.dirtyMin < std::min(a.dirtyMax, atlasSize_)) {
    // The end row is exclusive and clamped to the atlas. Dirty rows 10 to 30 of a 512-wide atlas
    // upload 20 rows, read from byte 5120.
    const int rows = std::min(a.dirtyMax, atlasSize_) - a.dirtyMin;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, a.dirtyMin, atlasSize_, rows, GL_RED, GL_UNSIGNED_BYTE,
                    a.pixels() + static_cast<size_t>(a.dirtyMin) * atlasSize_);
    a.dirtyMin = a.dirtyMax = 0;
  }
}

unsigned UiGlRenderer::TextureFor(const Sprite* sprite) {
  if (!sprite) return white_;
  Tex& t = textures_[sprite];
  // Stamped before the early return, so a cached texture also counts as drawn.
  t.lastDrawn = drawnFrames_;
  if (t.id && t.version == sprite->version()) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  // Premultiplied on upload so that filtering does not darken soft edges.
  const std::vector<uint8_t>& src = sprite->pixels();
  std::vector<uint8_t> pm(src.size());
  for (size_t i = 0; i + 3 < src.size(); i += 4) {
    const unsigned a = src[i + 3];
    // Adding 127 rounds to nearest: 200 at alpha 128 becomes 100, and at alpha 255 it stays 200.
    pm[i] = static_cast<uint8_t>((src[i] * a + 127) / 255);
    pm[i + 1] = static_cast<uint8_t>((src[i + 1] * a + 127) / 255);
    pm[i + 2] = static_cast<uint8_t>((src[i + 2] * a + 127) / 255);
    pm[i + 3] = static_cast<uint8_t>(a);
  }
  glBindTexture(GL_TEXTURE_2D, t.id);
  GlUploadMipmapped(sprite->width(), sprite->height(), pm.data());
  // src refers to the sprite's own pixels, so this has to follow the last read of them.
  sprite->ReleasePixels();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.version = sprite->version();
  return t.id;
}

// Ages count drawn frames, not time: a screen left as it was keeps its pictures however long it stands, and
// the check runs before the frame's first canvas draws, when every canvas still on screen drew last frame.
void UiGlRenderer::FreeUnusedTextures() {
  // Render can run several times in one engine frame; only the first call counts.
  if (Time::frameCount() == lastFrameCount_) return;
  lastFrameCount_ = Time::frameCount();
  // Sweeps every 150 counted frames, so a texture goes 301 to 450 frames after its last draw. One
  // last drawn at 140 goes at 450, one from 150 at 600.
  if (++drawnFrames_ % 150 != 0) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (drawnFrames_ - it->second.lastDrawn > 300) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Reuses the slot that already holds this generation, otherwise overwrites the least recently used
// one. This relies on a list's generation changing whenever its contents do.
UiGlRenderer::Geometry& UiGlRenderer::Upload(const UiDrawList& list) {
  Geometry* slot = &geometry_[0];
  for (Geometry& g : geometry_) {
    if (g.generation == list.generation()) {
      g.used = frame_;
      return g;
    }
    if (g.used < slot->used) slot = &g;
  }
  Geometry& g = *slot;
  g.generation = list.generation();
  g.used = frame_;
  // The index buffer binding belongs to the vertex array, so this must come before the index
  // upload. The vertex buffer binding does not, hence the separate bind.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  const size_t vb = list.vertices().size() * sizeof(UiVertex), ib = list.indices().size() * sizeof(uint32_t);
  // Storage grows to twice the need and never shrinks: 10000 bytes reserve 20000, and later lists
  // up to that size reuse it.
  if (vb > g.vboBytes) {
    g.vboBytes = vb * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vboBytes), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), list.vertices().data());
  if (ib > g.eboBytes) {
    g.eboBytes = ib * 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.eboBytes), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), list.indices().data());
  return g;
}

void UiGlRenderer::Render(const UiDrawList& list, int w, int h) {
  if (!ok_) return;
  // Comes before the empty check, so a frame with nothing but empty lists still ages the textures.
  FreeUnusedTextures();
  if (list.indices().empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The shader's output is already multiplied by alpha, so the source factor is one.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  UploadAtlas();
  // Raised before Upload stamps its slot. The first value is 1, which differs from a new program's
  // 0, so uTarget is set on its first use.
  ++frame_;
  glBindVertexArray(Upload(list).vao);
  for (const UiBatch& b : list.batches()) {
    if (!b.indexCount) continue;
    Program& p = ProgramFor(static_cast<int>(b.shade), b.clipped);
    if (!p.id) continue;
    glUseProgram(p.id);
    if (p.frame != frame_) {
      p.frame = frame_;
      glUniform2f(p.target, static_cast<float>(w), static_cast<float>(h));
    }
    // UploadAtlas may leave unit 1 active, and TextureFor binds while uploading, so unit 0 has to
    // be selected first or the atlas would be displaced.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.sprite));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)));
  }
  // Unbound so that later index buffer binds cannot alter a slot's vertex array.
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
}
