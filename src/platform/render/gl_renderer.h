#pragma once
// GlRenderer: draws the main camera's view with OpenGL 3.3 core into an off-screen target at the screen's
// render resolution, runs the RenderPasses (the UI) on top, and scales the result to the window's
// drawable. The caller owns the context (made current before construction) and presents the frame.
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
  // Off: every frame is drawn (to measure a frame that animates).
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
    bool layerRestored = false;  // the unchanged background layer was copied back, not drawn
  };
  const Stats& stats() const { return stats_; }
  // Builds the queue and uploads every uniform without drawing: the renderer's own CPU work.
  void PrepareOnly();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Stats stats_;
};
