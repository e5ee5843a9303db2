/*
 * Turns two GLSL sources into a program the caller owns, and keeps a process-wide count of
 * contexts. Both shaders are compiled before either result is checked, so one call can log the
 * errors of both.
 */
#include "platform/render/gl_program.h"

#include <epoxy/gl.h>

#include <string>

#include "platform/engine/log.h"

namespace {
GLuint Compile(GLenum kind, const char* src, const char* owner) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Debug::LogError(std::string(owner) + ": shader does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

unsigned GlLinkProgram(const char* vertexSource, const char* fragmentSource, const char* owner) {
  const GLuint v = Compile(GL_VERTEX_SHADER, vertexSource, owner);
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fragmentSource, owner);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here and goes when the program is deleted, also
  // on the failure path below.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Debug::LogError(std::string(owner) + ": program does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

namespace {
// Code that stores this number beside its GL objects can tell by a difference that they belong to
// an earlier context.
unsigned g_contextGeneration = 0;
}
void GlNewContext() {
  ++g_contextGeneration;
}
unsigned GlContextGeneration() {
  return g_contextGeneration;
}
