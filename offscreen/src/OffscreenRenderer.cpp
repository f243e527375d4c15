#include "offscreen/OffscreenRenderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>

// The framebuffer calls are OpenGL 3.0's; libOpenGL and libGL export them, so they are linked as
// they are, without looking them up at run time.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "render/GLErrors.h"
#include "render/GLSceneRenderer.h"
#include "scene/GLCamera.h"

namespace {

constexpr char SNoEglDisplay[] =
    "offscreen pictures need an EGL display: neither Mesa's surfaceless platform nor the default display "
    "could be opened (install libegl-mesa0 and libgl1-mesa-dri){}";
constexpr char SNoEglConfig[] = "offscreen pictures: the EGL display has no configuration for OpenGL{}";
constexpr char SNoOpenGLApi[] = "offscreen pictures: the EGL display does not offer desktop OpenGL (eglBindAPI failed)";
constexpr char SNoCompatibilityContext[] =
    "offscreen pictures need an OpenGL compatibility profile context (3.2, or 2.1 without a profile), which the "
    "EGL display does not give ({}); the scene is drawn with the fixed-function pipeline";
constexpr char SNoPbuffer[] =
    "offscreen pictures: the EGL display makes neither contexts without a surface nor pbuffer surfaces ({})";
constexpr char SCannotMakeCurrent[] = "offscreen pictures: the context cannot be made current ({})";
constexpr char SCoreProfile[] =
    "offscreen pictures: the EGL context came back as an OpenGL core profile context, which cannot draw the scene";
constexpr char SIncompleteFramebuffer[] = "offscreen pictures: the {} framebuffer of {}x{} is incomplete ({})";
constexpr char SBadEye[] =
    "offscreen pictures: a field of view of {} degrees from {} to {} (the angle above 0 and below 180, 0 < near < far)";
constexpr char SBadPictureSize[] = "offscreen pictures: a picture of {}x{} pixels (each side from 1 to {})";

// As the window's view: four samples a pixel (its antiAliasing aa4x, kViewSamples), a 24-bit depth
// buffer.
// The window's view background (fVorlix.ui's backgroundColor), opaque.
constexpr glm::vec4 kBackground{0.0f, 0.0f, 0.0f, 1.0f};

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string EglErrorName(EGLint error) {
  switch (error) {
    case EGL_SUCCESS:
      return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED:
      return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
      return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
      return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
      return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
      return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
      return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY:
      return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
      return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER:
      return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE:
      return "EGL_BAD_SURFACE";
    default:
      return "EGL error " + Hex(unsigned(error));
  }
}

bool HasExtension(const char* extensions, const char* name) {
  if (!extensions) return false;
  const std::size_t length = std::strlen(name);
  for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name))
    if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

// EGL displays are the process's: the same platform gives the same display to every renderer, and
// eglTerminate would pull it from under the others. It is opened once and kept to the process's
// end: terminated, Mesa unloads its driver, whose few allocations that outlive the display then
// read as leaks of an unknown module, and the next renderer would load it all again.
std::mutex GDisplayMutex;

struct TDisplay {
  EGLDisplay display = EGL_NO_DISPLAY;
  bool surfaceless = false;  // Mesa's surfaceless platform: no pbuffer needed
};

TDisplay OpenNewDisplay() {
  std::string tried;
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return {display, true};
      tried += "; surfaceless: " + EglErrorName(eglGetError());
    }
  } else {
    tried += "; no EGL_MESA_platform_surfaceless";
  }
  EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return {display, false};
  tried += "; default display: " + EglErrorName(eglGetError());
  throw vorlix::Exception(FormatMessage(SNoEglDisplay, " (" + tried.substr(2) + ")"));
}

// Throws, each time it is asked, while no display can be had.
TDisplay OpenDisplay() {
  static std::optional<TDisplay> display;
  std::lock_guard lock(GDisplayMutex);
  if (!display) display = OpenNewDisplay();
  return *display;
}

EGLConfig ChooseConfig(EGLDisplay display, bool pbuffer) {
  // The picture is drawn into framebuffer objects of its own; the config only has to make a
  // desktop OpenGL context (and, without the surfaceless platform, a small pbuffer to bind it to).
  const EGLint attributes[] = {EGL_SURFACE_TYPE,
                               pbuffer ? EGL_PBUFFER_BIT : 0,
                               EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
    throw vorlix::Exception(FormatMessage(SNoEglConfig, pbuffer ? " with a pbuffer surface" : ""));
  return config;
}

EGLContext CreateCompatibilityContext(EGLDisplay display, EGLConfig config) {
  // A compatibility profile of 3.2; failing that, 2.1, which has no profiles and keeps the fixed
  // pipeline as well. A core profile would fail at glBegin and leave the picture black.
  const EGLint compatibility[] = {EGL_CONTEXT_MAJOR_VERSION,
                                  3,
                                  EGL_CONTEXT_MINOR_VERSION,
                                  2,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                  EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                  EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, compatibility);
  if (context != EGL_NO_CONTEXT) return context;
  const std::string first = EglErrorName(eglGetError());
  const EGLint legacy[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, legacy);
  if (context != EGL_NO_CONTEXT) return context;
  throw vorlix::Exception(
      FormatMessage(SNoCompatibilityContext, "3.2 compatibility: " + first + ", 2.1: " + EglErrorName(eglGetError())));
}

void CheckFramebuffer(const char* which, int width, int height) {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE)
    throw vorlix::Exception(FormatMessage(SIncompleteFramebuffer, which, width, height, Hex(status)));
}

// The window depth d (0 at the near plane, 1 at the far one) back to the distance along each
// pixel's ray. For glm::frustum's projection P, eye-space depth is -z = P[3][2] / (ndc + P[2][2])
// with ndc = 2d - 1, and a pixel whose centre lies at (nx, ny) in normalised device coordinates
// looks along (x, y, -1) * -z with x = (nx + P[2][0]) / P[0][0], y = (ny + P[2][1]) / P[1][1]: the
// distance is -z over the cosine between that ray and the optical axis, -z * |(x, y, 1)|.
void DepthToDistance(std::vector<float>& depth, int width, int height, const glm::mat4& projection) {
  const double p00 = projection[0][0], p11 = projection[1][1], p20 = projection[2][0], p21 = projection[2][1];
  const double p22 = projection[2][2], p32 = projection[3][2];
  for (int row = 0; row < height; ++row) {
    // Row 0 is the top of the picture, where ny is +1.
    const double ny = 1.0 - 2.0 * (row + 0.5) / height;
    const double y = (ny + p21) / p11;
    for (int column = 0; column < width; ++column) {
      float& d = depth[std::size_t(row) * std::size_t(width) + std::size_t(column)];
      if (d >= 1.0f) {
        d = std::numeric_limits<float>::infinity();
        continue;
      }
      const double nx = 2.0 * (column + 0.5) / width - 1.0;
      const double x = (nx + p20) / p00;
      const double axial = p32 / ((2.0 * d - 1.0) + p22);
      d = float(axial * std::sqrt(x * x + y * y + 1.0));
    }
  }
}

// The context current on this thread before a picture, put back after it. libglvnd refuses to make
// an EGL context current while a GLX one is (the window's, under X11: EGL_BAD_ACCESS), so that one
// is released for the picture; an EGL context of another display is simply replaced. Either is
// current again afterwards, as its owner (Qt) believes it still is.
class TCurrentContextKeeper {
 public:
  TCurrentContextKeeper()
      : FGlxDisplay(glXGetCurrentDisplay()),
        FGlxDraw(glXGetCurrentDrawable()),
        FGlxRead(glXGetCurrentReadDrawable()),
        FGlxContext(glXGetCurrentContext()),
        FEglDisplay(eglGetCurrentDisplay()),
        FEglDraw(eglGetCurrentSurface(EGL_DRAW)),
        FEglRead(eglGetCurrentSurface(EGL_READ)),
        FEglContext(eglGetCurrentContext()),
        FEglApi(eglQueryAPI()) {
    if (FGlxContext) glXMakeContextCurrent(FGlxDisplay, None, None, nullptr);
  }
  ~TCurrentContextKeeper() {
    if (FEglContext != EGL_NO_CONTEXT) {
      eglBindAPI(FEglApi);
      eglMakeCurrent(FEglDisplay, FEglDraw, FEglRead, FEglContext);
    } else if (FEglDisplay != EGL_NO_DISPLAY || eglGetCurrentContext() != EGL_NO_CONTEXT) {
      eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (FGlxContext) glXMakeContextCurrent(FGlxDisplay, FGlxDraw, FGlxRead, FGlxContext);
  }
  TCurrentContextKeeper(const TCurrentContextKeeper&) = delete;
  TCurrentContextKeeper& operator=(const TCurrentContextKeeper&) = delete;

 private:
  Display* FGlxDisplay;
  GLXDrawable FGlxDraw, FGlxRead;
  GLXContext FGlxContext;
  EGLDisplay FEglDisplay;
  EGLSurface FEglDraw, FEglRead;
  EGLContext FEglContext;
  EGLenum FEglApi;
};

}  // namespace

struct TOffscreenRenderer::TState {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;  // a 1x1 pbuffer where the display needs one to be current
  EGLContext context = EGL_NO_CONTEXT;
  TGLSceneRenderer renderer;
  // The multisampled framebuffer drawn into, and the single-sample one it is resolved into.
  GLuint drawFramebuffer = 0, drawColor = 0, drawDepth = 0;
  GLuint readFramebuffer = 0, readColor = 0, readDepth = 0;
  int width = 0, height = 0;  // of the framebuffers, 0 before the first picture
  int samples = 0;            // of the drawn-into framebuffer

  void MakeCurrent() const {
    if (!eglMakeCurrent(display, surface, surface, context))
      throw vorlix::Exception(FormatMessage(SCannotMakeCurrent, EglErrorName(eglGetError())));
  }
  void DeleteFramebuffers();
  void MakeFramebuffers(int w, int h, int drawSamples);
  TOffscreenPicture Draw(const TGLBaseSceneObject& root, const TGLCamera& camera, int w, int h, bool withDepth,
                         int drawSamples);
};

void TOffscreenRenderer::TState::DeleteFramebuffers() {
  if (width == 0) return;
  const GLuint framebuffers[] = {drawFramebuffer, readFramebuffer};
  const GLuint renderbuffers[] = {drawColor, drawDepth, readColor, readDepth};
  glDeleteFramebuffers(2, framebuffers);
  glDeleteRenderbuffers(4, renderbuffers);
  width = height = 0;
}

void TOffscreenRenderer::TState::MakeFramebuffers(int w, int h, int drawSamples) {
  if (w == width && h == height && drawSamples == samples) return;
  DeleteFramebuffers();
  const auto attach = [w, h](GLuint& framebuffer, GLuint& color, GLuint& depth, int samples) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  };
  // One sample a pixel is a plain renderbuffer (0), which the resolving blit then only copies.
  attach(drawFramebuffer, drawColor, drawDepth, drawSamples > 1 ? drawSamples : 0);
  width = w;
  height = h;
  samples = drawSamples;
  CheckFramebuffer("multisampled", w, h);
  attach(readFramebuffer, readColor, readDepth, 0);
  CheckFramebuffer("resolved", w, h);
  CheckGLErrors("making the offscreen framebuffers");
}

TOffscreenPicture TOffscreenRenderer::TState::Draw(const TGLBaseSceneObject& root, const TGLCamera& camera, int w,
                                                   int h, bool withDepth, int drawSamples) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  if (w < 1 || h < 1 || w > largest || h > largest)
    throw vorlix::Exception(FormatMessage(SBadPictureSize, w, h, largest));
  MakeFramebuffers(w, h, drawSamples);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
  TGLRenderView view;
  view.width = w;
  view.height = h;
  view.backgroundColor = kBackground;
  renderer.Render(root, camera, view);

  // Resolves the samples; depth cannot be averaged, so each pixel keeps one sample's.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFramebuffer);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0), GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, readFramebuffer);

  TOffscreenPicture picture;
  picture.width = w;
  picture.height = h;
  const std::size_t pixels = std::size_t(w) * std::size_t(h);
  std::vector<std::uint8_t> rgba(pixels * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // OpenGL's row 0 is the bottom; the picture's is the top, as an image file's. Alpha is dropped:
  // the window shows the picture opaque, whatever blending left in it.
  picture.rgb.resize(pixels * 3);
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* from = rgba.data() + std::size_t(h - 1 - row) * std::size_t(w) * 4;
    std::uint8_t* to = picture.rgb.data() + std::size_t(row) * std::size_t(w) * 3;
    for (int column = 0; column < w; ++column, from += 4, to += 3) std::copy(from, from + 3, to);
  }
  if (withDepth) {
    std::vector<float> bottomUp(pixels);
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, bottomUp.data());
    picture.depth.resize(pixels);
    for (int row = 0; row < h; ++row)
      std::copy_n(bottomUp.data() + std::size_t(h - 1 - row) * std::size_t(w), w,
                  picture.depth.data() + std::size_t(row) * std::size_t(w));
    DepthToDistance(picture.depth, w, h, camera.ProjectionMatrix(float(w), float(h)));
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  CheckGLErrors("drawing the offscreen picture");
  return picture;
}

TOffscreenRenderer::TOffscreenRenderer() : FState(std::make_unique<TState>()) {
  const TDisplay display = OpenDisplay();
  TState& s = *FState;
  s.display = display.display;
  try {
    if (!eglBindAPI(EGL_OPENGL_API)) throw vorlix::Exception(SNoOpenGLApi);
    const bool surfaceless =
        display.surfaceless && HasExtension(eglQueryString(s.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLConfig config = ChooseConfig(s.display, !surfaceless);
    s.context = CreateCompatibilityContext(s.display, config);
    if (!surfaceless) {
      const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      s.surface = eglCreatePbufferSurface(s.display, config, size);
      if (s.surface == EGL_NO_SURFACE) throw vorlix::Exception(FormatMessage(SNoPbuffer, EglErrorName(eglGetError())));
    }
    const TCurrentContextKeeper keeper;
    s.MakeCurrent();
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // 2.1 contexts have no such query and leave its error behind.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (profile & GL_CONTEXT_CORE_PROFILE_BIT) throw vorlix::Exception(SCoreProfile);
  } catch (...) {
    if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
    if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
    throw;
  }
}

TOffscreenRenderer::~TOffscreenRenderer() {
  TState& s = *FState;
  {
    const TCurrentContextKeeper keeper;
    eglBindAPI(EGL_OPENGL_API);
    if (eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
      s.renderer.ReleaseGLObjects();
      s.DeleteFramebuffers();
    } else {
      s.renderer.ForgetGLObjects();
    }
  }
  eglDestroyContext(s.display, s.context);
  if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
}

TOffscreenPicture TOffscreenRenderer::Render(const TGLBaseSceneObject& root, const TGLCamera& camera, int width,
                                             int height, bool depth, int samples) {
  // Whatever was current before is current again afterwards, whatever happens, and this context
  // is released, so that it can be made current on another thread next time.
  const TCurrentContextKeeper keeper;
  eglBindAPI(EGL_OPENGL_API);
  FState->MakeCurrent();
  return FState->Draw(root, camera, width, height, depth, std::max(samples, 1));
}

TOffscreenPicture TOffscreenRenderer::RenderFrom(const TGLBaseSceneObject& root, const glm::mat4& eye,
                                                 double fieldOfView, double nearDistance, double farDistance, int width,
                                                 int height, bool depth, int samples) {
  if (!(fieldOfView > 0 && fieldOfView < 180 && nearDistance > 0 && farDistance > nearDistance &&
        std::isfinite(farDistance)))
    throw vorlix::Exception(FormatMessage(SBadEye, fieldOfView, nearDistance, farDistance));
  // A camera of the scene layer without a target looks along its local +Z with its local +Y up.
  TGLCamera camera;
  camera.SetMatrix(glm::mat4(-eye[0], eye[1], -eye[2], eye[3]));
  camera.SetNearPlane(float(nearDistance));
  camera.SetDepthOfView(float(farDistance));
  // The camera's horizontal scale is P[0][0] = 2 * focal * k / width, with k its pixels per unit of
  // focal length (P[0][0] of a focal length of 1 across 2 pixels); a field of view a wants
  // P[0][0] = 1 / tan(a / 2).
  camera.SetFocalLength(1.0f);
  const double pixelsPerFocal = camera.ProjectionMatrix(2.0f, 2.0f)[0][0];
  const double halfAngle = fieldOfView * std::numbers::pi / 360.0;
  camera.SetFocalLength(float(width / (2.0 * pixelsPerFocal * std::tan(halfAngle))));
  return Render(root, camera, width, height, depth, samples);
}
