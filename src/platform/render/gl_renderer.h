#pragma once
// GlRenderer: draws the main camera's view with OpenGL 3.3 core into an off-screen target at the screen's
// render resolution, runs the RenderPasses (the UI) on top, and scales the result to the window's
// drawable. The caller owns the context (made current before construction) and presents the frame.
//
// The target keeps the composed picture from frame to frame: only the rectangles where a draw or a pass
// changed (its place of the last frame and of this one) are cleared and drawn again, scissored, with
// every draw that reaches into them in the usual order, so each pixel comes out as a whole redraw would
// make it; the unchanged backdrop behind everything that moves is copied there from a kept layer
// (BackgroundLayer). The scaled blit to the window covers the same parts (WindowBlit).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_backend.h"

class GlRenderer : public AppBackend {
 public:
  GlRenderer();
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // The window's drawable size in pixels, where the frame is scaled to.
  void SetDrawableSize(int width, int height);
  void EndFrame() override { Render(); }
  // Draws the frame; false when it was left as it was because nothing it depends on changed (then there
  // is nothing new to present).
  bool Render();
  // Shows the frame Render drew: true when the changed parts were copied to the window here, false when
  // the caller must swap buffers.
  bool Present();
  // Off: every frame is drawn whole (to measure a frame that animates, and to compare partial redraws with).
  bool skipUnchanged = true;
  // The next frame is drawn whatever it holds (the window was exposed, the context lost its picture).
  void Invalidate();
  // The last rendered frame (render resolution) as RGBA rows from the top; empty before the first frame.
  std::vector<uint8_t> ReadFrame(int& width, int& height) const;
  // At the frame's own size, or scaled to width x height as the window shows it.
  bool SaveFramePng(const std::string& path, int width = 0, int height = 0) const;

  struct Stats {
    int drawCalls = 0;
    int culled = 0;
    int particles = 0;
    long long redrawnPixels = 0;  // of the target, drawn again this frame
    long long windowPixels = 0;   // of the window, blitted this frame
    bool layerUsed = false;       // the kept background layer was copied, not drawn
  };
  const Stats& stats() const { return stats_; }
  // Builds the queue and uploads every uniform without drawing: the renderer's own CPU work.
  void PrepareOnly();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};
