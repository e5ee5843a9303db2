#pragma once
// Render backends: after each frame's scene step they draw the main camera's view. Both build the same
// RenderQueue (pre-cull listeners, culling, sorting), so headless runs exercise the same scene API.
//  NullRenderer  headless: queue only, no GL
//  GlRenderer    OpenGL 3.3 core (gl_renderer.h); needs a current context
#include "platform/engine/app.h"
#include "platform/render/render_queue.h"

class NullRenderer : public AppBackend {
 public:
  void EndFrame() override;
  const RenderQueue& lastQueue() const { return queue_; }
  int framesRendered() const { return frames_; }

 private:
  RenderQueue queue_;
  int frames_ = 0;
};
