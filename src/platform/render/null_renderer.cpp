/*
 * Builds the main camera's queue each frame and counts the frame; without a camera it does
 * neither.
 */
#include "platform/render/camera.h"
#include "platform/render/render_backend.h"

void NullRenderer::EndFrame() {
  if (Camera* cam = Camera::instance()) {
    queue_.Build(*cam);
    ++frames_;
  }
}
