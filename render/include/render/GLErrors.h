#pragma once
// OpenGL's error flags, turned into exceptions that say what failed and where.
#include <string>
#include <string_view>

// The name of an OpenGL error code ("GL_INVALID_ENUM"), or its number in hexadecimal.
std::string GLErrorName(unsigned error);

// Reads every pending OpenGL error of the current context; throws vorlix::Exception naming them
// and the stage ("drawing the scene") when there was any. Needs a current context.
void CheckGLErrors(std::string_view stage);

// CheckGLErrors in debug builds; nothing in release builds, where reading the error flags would
// stall the pipeline for a check that only developers act on.
inline void CheckGLErrorsInDebug([[maybe_unused]] std::string_view stage) {
#ifndef NDEBUG
  CheckGLErrors(stage);
#endif
}
