/*
 * Drains the current context's error flags and reports them together in one exception, with codes
 * spelled out by GLErrorName.
 */
#include "render/GLErrors.h"

#include <cstdio>
#include <string>

#include <GL/gl.h>

#include "base/Errors.h"

namespace {

constexpr char SOpenGLError[] = "OpenGL error {} while {}";

// OpenGL keeps one flag per kind of error; a broken context can keep setting them forever, so the
// reading stops after this many.
constexpr int kMaxErrorsRead = 16;

}  // namespace

std::string GLErrorName(unsigned error) {
  switch (error) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
      return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
      return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default: {
      char hex[16];
      // At least four digits, so 0x507 reads "0x0507"; eight digits with prefix and terminator
      // take 11 of the 16 bytes.
      std::snprintf(hex, sizeof hex, "0x%04X", error);
      return hex;
    }
  }
}

void CheckGLErrors(std::string_view stage) {
  std::string names;
  for (int i = 0; i < kMaxErrorsRead; ++i) {
    // Each call returns one flag and clears it, hence the loop. Flags left after the last pass
    // stay set for the next check.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    if (!names.empty()) names += ", ";
    names += GLErrorName(error);
  }
  if (!names.empty()) throw vorlix::Exception(FormatMessage(SOpenGLError, names, stage));
}
