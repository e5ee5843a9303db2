#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>
#include <malloc.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/log.h"
#include "platform/engine/screen.h"
#include "platform/render/background_layer.h"
#include "platform/render/camera.h"
#include "platform/render/draw_preparation.h"
#include "platform/render/frame_damage.h"
#include "platform/render/gl_mesh_programs.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_resources.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/offscreen_target.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_settings.h"
#include "platform/render/texture.h"
#include "platform/render/window_blit.h"

struct GlRenderer::Impl {
  GlMeshPrograms programs;
  GlResources resources;
  DrawPreparation prep;
  FrameDamage sceneDamage;
  BackgroundLayer layer;
  bool useLayer = false;             // this frame restores the kept layer instead of drawing its draws
  GLuint linearSampler[2] = {0, 0};  // clamp, repeat
  OffscreenTarget target;
  int drawableW = 0, drawableH = 0;
  GLuint particleVao = 0, particleVbo = 0;
  bool haveFrame = false;
  bool invalid = true;
  uint64_t frame = 0;
  FrameKey key, lastKey;
  size_t headEnd = 0;  // the key's bytes up to here: target, window, background colour, whether a camera
  struct PassRange {
    const RenderPass* pass;
    size_t begin, end;
  };
  std::vector<PassRange> passRanges, lastPassRanges;
  DamageRegion damage;
  std::vector<PixelRect> drawRects;  // the screen rectangles of prep.opaque, then prep.transparent
  WindowBlit window;

  void BindTexture(const Material* mat, bool linearOnly) {
    std::shared_ptr<Texture> tex = mat ? mat->mainTexture() : nullptr;
    const Texture& t = tex ? *tex : *Texture::White();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources.Upload(t));
    glBindSampler(0, linearOnly ? linearSampler[t.wrapMode == TextureWrapMode::Repeat ? 1 : 0] : 0);
  }

  static void NoCulling() {
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
  }

  // Uploads the draw's own uniforms and, when `draw`, draws it.
  bool DrawMesh(const PreparedDraw& d, bool draw) {
    const DrawItem& item = *d.item;
    static const Material kDefault;
    const Material& mat = item.material ? *item.material : kDefault;
    MeshProgram& p = programs.Use(d.features, frame, prep.view, prep.proj);
    if (!p.id) return false;
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &item.model[0][0]);
    glUniform4f(p.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    glUniform2f(p.texScale, mat.textureScale.x, mat.textureScale.y);
    if (d.boneCount) glUniformMatrix4fv(p.bones, d.boneCount, GL_FALSE, &prep.bones[d.firstBone][0][0]);
    if (!draw) return false;
    if (mat.cullBackFaces && !mat.transparent()) {
      // Faces wound counter-clockwise (outward by the normals' rule) show so on the window when the
      // mapping to it turns space inside out (as a plain GL projection does); mirrored, clockwise.
      const bool ccw = glm::determinant(prep.proj * prep.view * item.model) < 0;
      glFrontFace(ccw ? GL_CCW : GL_CW);
      glEnable(GL_CULL_FACE);
    } else {
      NoCulling();
    }
    BindTexture(item.material, d.linearOnly);
    const GpuMesh& g = resources.Upload(*item.mesh);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    return true;
  }

  void DrawParticles(const PreparedDraw& d, const Camera& cam) {
    if (!programs.UseParticles(cam.viewProjection())) return;
    BindTexture(d.item->material, false);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.particleVertexCount * sizeof(ParticleVertex)),
                 &prep.particleVerts[d.firstParticleVertex], GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.particleVertexCount));
  }

  // Keeps the GPU copies of every draw of the frame, drawn this time or only kept in the picture.
  void TouchResources() {
    for (const auto* list : {&prep.opaque, &prep.transparent}) {
      for (const PreparedDraw& d : *list) {
        if (d.item->mesh) resources.Upload(*d.item->mesh);
        const std::shared_ptr<Texture> tex = d.item->material ? d.item->material->mainTexture() : nullptr;
        if (tex) resources.Upload(*tex);
      }
    }
  }

  // Finds what changed since the last frame; everything when `all`.
  void FindDamage(bool hasCamera, bool all, int w, int h, const std::vector<RenderPass*>& passes) {
    damage.Reset({0, 0, w, h});
    all = all || passRanges.size() != lastPassRanges.size();
    for (size_t i = 0; !all && i < passRanges.size(); ++i) all = passRanges[i].pass != lastPassRanges[i].pass;
    if (hasCamera) {
      sceneDamage.Compare(prep, key, lastKey, w, h, all, damage, drawRects);
    } else {
      sceneDamage.Forget();
    }
    if (all) {
      damage.AddAll();
      return;
    }
    for (size_t i = 0; i < passRanges.size(); ++i) {
      const PassRange& now = passRanges[i];
      const PassRange& was = lastPassRanges[i];
      if (now.end - now.begin != was.end - was.begin ||
          std::memcmp(key.data() + now.begin, lastKey.data() + was.begin, now.end - now.begin) != 0) {
        passes[i]->AddDamage(damage);
      }
    }
  }

  // The kept layer's draws on their clear, into the bound layer target.
  void DrawLayer(Color bg) {
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(bg.r, bg.g, bg.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    for (size_t i = 0; i < prep.opaque.size(); ++i) {
      if (layer.inLayer()[i]) DrawMesh(prep.opaque[i], true);
    }
    NoCulling();
    glBindVertexArray(0);
    glBindSampler(0, 0);
  }

  // Starts one rectangle of the target afresh: the kept layer copied there, else the clear. Every
  // rectangle is started before any is drawn: a copy into a target with draws pending makes a software
  // driver finish those first, once per rectangle.
  void RestoreRect(const PixelRect& r, Color bg) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo());
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    glDepthMask(GL_TRUE);
    if (useLayer) {
      layer.CopyInto(target.fbo(), r);
    } else {
      glClearColor(bg.r, bg.g, bg.b, 1.f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }

  // Draws everything inside one restored rectangle of the target: the scene, the passes.
  void DrawRect(const PixelRect& r, Camera* cam, const std::vector<RenderPass*>& passes, int w, int h, Stats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo());
    glViewport(0, 0, w, h);
    glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    if (cam) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDisable(GL_CULL_FACE);
      glDisable(GL_BLEND);
      for (size_t k = 0; k < prep.opaque.size(); ++k) {
        const bool kept = useLayer && layer.inLayer()[k];
        if (!kept && drawRects[k].Intersects(r)) stats.drawCalls += DrawMesh(prep.opaque[k], true) ? 1 : 0;
      }
      size_t i = prep.opaque.size();
      NoCulling();  // for the particles, which DrawMesh does not set up
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (const PreparedDraw& d : prep.transparent) {
        if (!drawRects[i++].Intersects(r)) continue;
        if (d.item->particles) {
          DrawParticles(d, *cam);
          stats.particles += static_cast<int>(d.particleVertexCount / 6);
          ++stats.drawCalls;
        } else {
          stats.drawCalls += DrawMesh(d, true) ? 1 : 0;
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
      glBindFramebuffer(GL_FRAMEBUFFER, target.fbo());
      glViewport(0, 0, w, h);
      pass->Draw(w, h);
    }
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
  Impl& I = *impl_;
#ifdef __GLIBC__
  // A software driver allocates and frees megabytes for every frame it draws: by default the C library
  // hands such blocks back to the kernel each time and faults them in again, 30 times a second.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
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
  glDeleteVertexArrays(1, &I.particleVao);
  glDeleteBuffers(1, &I.particleVbo);
  glDeleteSamplers(2, I.linearSampler);
}

void GlRenderer::SetDrawableSize(int width, int height) {
  impl_->drawableW = width;
  impl_->drawableH = height;
}

void GlRenderer::Invalidate() {
  impl_->invalid = true;
  impl_->layer.Invalidate();
}

void GlRenderer::PrepareOnly() {
  Impl& I = *impl_;
  Camera* cam = Camera::instance();
  if (!cam) return;
  ++I.frame;
  I.key.Clear();
  I.prep.Prepare(*cam, Screen::width(), Screen::height(), I.key);
  for (const PreparedDraw& d : I.prep.opaque) I.DrawMesh(d, false);
  for (const PreparedDraw& d : I.prep.transparent) {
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
  Camera* cam = Camera::instance();
  const Color bg = cam ? (RenderSettings::fog ? RenderSettings::fogColor : cam->backgroundColor) : Color::Black();
  I.key.Add(bg);
  I.key.Add(cam != nullptr);
  I.headEnd = I.key.size();
  if (cam) I.prep.Prepare(*cam, w, h, I.key);
  const std::vector<RenderPass*> passes = RenderPasses::all();
  I.passRanges.clear();
  for (RenderPass* pass : passes) {
    const size_t begin = I.key.size();
    pass->Prepare(w, h, I.key);
    I.passRanges.push_back({pass, begin, I.key.size()});
  }
  const bool unchanged = I.haveFrame && !I.invalid && I.key == I.lastKey;
  // Nothing is uploaded or collected for a frame left as it was: what it shows must stay on the GPU.
  if (unchanged && skipUnchanged) return false;

  // The camera and lights, the target and the window: a change there moves every pixel.
  const size_t sceneEnd = cam ? I.prep.sceneKeyEnd : I.headEnd;
  const bool whole = !I.haveFrame || I.invalid || !skipUnchanged || I.key.size() < sceneEnd ||
                     I.lastKey.size() < sceneEnd || std::memcmp(I.key.data(), I.lastKey.data(), sceneEnd) != 0;
  I.FindDamage(cam != nullptr, whole, w, h, passes);
  if (cam && skipUnchanged) I.layer.Choose(I.prep, I.key, I.sceneDamage.opaqueUnchanged());
  I.invalid = false;
  std::swap(I.key, I.lastKey);
  std::swap(I.passRanges, I.lastPassRanges);
  if (cam) {
    stats_.culled = I.prep.queue().culled();
    I.TouchResources();
  }
  if (!I.target.Ensure(w, h)) Debug::LogError("GlRenderer: the off-screen target is incomplete");
  I.useLayer = cam && skipUnchanged && I.layer.Ready(w, h, [&] { I.DrawLayer(bg); });
  stats_.layerUsed = I.useLayer;
  glEnable(GL_SCISSOR_TEST);
  // Rectangles that overlap would blend their shared pixels twice.
  const std::vector<PixelRect> rects = I.damage.disjoint();
  for (const PixelRect& r : rects) I.RestoreRect(r, bg);
  for (const PixelRect& r : rects) I.DrawRect(r, cam, passes, w, h, stats_);
  if (!I.haveFrame) {
    // The first frame: the driver draws the target while the scale into the window is made ready.
    glFlush();
    I.window.Prepare(w, h, I.drawableW, I.drawableH);
  }
  stats_.redrawnPixels = I.damage.area();
  stats_.windowPixels =
      I.window.Blit(I.target.fbo(), I.target.colorTex(), w, h, I.drawableW, I.drawableH, I.damage, whole);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  I.haveFrame = true;
  I.resources.Collect();
  return true;
}

bool GlRenderer::Present() {
  return impl_->window.Present();
}

namespace {
// GL rows run bottom-up; pictures top-down. The frame is opaque whatever the passes left in alpha.
std::vector<uint8_t> TopDownOpaque(const std::vector<uint8_t>& px, int w, int h) {
  std::vector<uint8_t> out(px.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&out[y * row], &px[(h - 1 - y) * row], row);
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
  return out;
}
}  // namespace

std::vector<uint8_t> GlRenderer::ReadFrame(int& width, int& height) const {
  const Impl& I = *impl_;
  width = height = 0;
  if (!I.haveFrame) return {};
  width = I.target.width();
  height = I.target.height();
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, I.target.fbo());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return TopDownOpaque(px, width, height);
}

bool GlRenderer::SaveFramePng(const std::string& path, int width, int height) const {
  int w = 0, h = 0;
  std::vector<uint8_t> px = ReadFrame(w, h);
  if (px.empty()) return false;
  if (width > 0 && height > 0 && (width != w || height != h)) {
    // The picture the window shows: the frame scaled as the window's is.
    const OffscreenTarget& t = impl_->target;
    px = TopDownOpaque(impl_->window.ReadScaled(t.fbo(), t.colorTex(), w, h, width, height), width, height);
    w = width;
    h = height;
  }
  return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
}
