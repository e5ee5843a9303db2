/*
 * Asks GLX first and EGL second what the back buffer holds, and copies parts of it to the window
 * where GLX allows that.
 */
#include "platform/render/gl_window_buffer.h"

// Kept apart: the window systems' headers define names (None, Bool, Status) that clash with ours.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

// EGL is asked only when no GLX context is current.
int GlBackBufferAge() {
  if (glXGetCurrentContext()) {
    Display* d = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!d || !drawable || !epoxy_has_glx_extension(d, DefaultScreen(d), "GLX_EXT_buffer_age")) return 0;
    // Stays 0, meaning unknown content, if the query writes nothing.
    unsigned age = 0;
    glXQueryDrawable(d, drawable, GLX_BACK_BUFFER_AGE_EXT, &age);
    return static_cast<int>(age);
  }
  EGLDisplay d = eglGetCurrentDisplay();
  EGLSurface s = d != EGL_NO_DISPLAY ? eglGetCurrentSurface(EGL_DRAW) : EGL_NO_SURFACE;
  EGLint age = 0;
  if (s == EGL_NO_SURFACE || !epoxy_has_egl_extension(d, "EGL_EXT_buffer_age")) return 0;
  return eglQuerySurface(d, s, EGL_BUFFER_AGE_EXT, &age) ? age : 0;
}

bool GlCanCopySubBuffer() {
  if (!glXGetCurrentContext()) return false;
  Display* d = glXGetCurrentDisplay();
  return d && glXGetCurrentDrawable() && epoxy_has_glx_extension(d, DefaultScreen(d), "GLX_MESA_copy_sub_buffer");
}

// The extension is not checked here, so call this only after GlCanCopySubBuffer returned true; an
// empty rectangle does nothing.
void GlCopySubBuffer(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || !glXGetCurrentContext()) return;
  glXCopySubBufferMESA(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width, height);
}
