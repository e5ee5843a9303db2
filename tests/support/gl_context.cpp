#include "support/gl_context.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <map>
#include <utility>

// SDL's X11 start-up leaves a D-Bus buffer behind.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

// LeakSanitizer's check at exit crashed walking a dynamic TLS block of the GL driver's libraries whose
// recorded range is bogus (the tests themselves passed); without tracking dynamic TLS it scans static TLS only.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

bool MakeGlContext(int width, int height) {
  static const bool video = [] {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // llvmpipe's worker threads still running at exit can crash the leak checker's stop-the-world.
    setenv("LP_NUM_THREADS", "0", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    return true;
  }();
  static std::map<std::pair<int, int>, SDL_Window*> windows;
  static SDL_GLContext context = nullptr;
  static bool failed = !video;
  if (failed) return false;
  SDL_Window*& window = windows[{width, height}];
  if (!window) window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window && !context) context = SDL_GL_CreateContext(window);  // also makes it current
  failed = !window || !context || SDL_GL_MakeCurrent(window, context) != 0;
  return !failed;
}
