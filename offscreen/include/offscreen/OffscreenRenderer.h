#pragma once
// Pictures of the bench's scene without a display: an OpenGL context made without any window
// system (EGL on Mesa: surfaceless, else a pbuffer), a framebuffer of its own, and render/'s
// renderer drawing into it. vorlix-sim, the Python package and the tests draw with it where no X
// server runs; the window draws its camera sensors with it too.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

class TGLBaseSceneObject;
class TGLCamera;

struct TOffscreenPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width x height x 3, row 0 the top: opaque, as F12's PNG
  std::vector<float> depth;       // when asked: distance along each pixel's ray, +inf for none
};

class TOffscreenRenderer {
 public:
  // Makes the context; throws vorlix::Exception naming what is missing when none can be had (no EGL
  // display, no surfaceless platform or pbuffer, no OpenGL compatibility profile).
  TOffscreenRenderer();
  // The context is made current on the calling thread for each picture and released again, so a
  // renderer may be used from any one thread at a time and beside the window's own context.
  ~TOffscreenRenderer();
  TOffscreenRenderer(const TOffscreenRenderer&) = delete;
  TOffscreenRenderer& operator=(const TOffscreenRenderer&) = delete;

  // The scene under root through camera (a scene camera, as the window's view uses it), at width x
  // height, drawn as the window's view draws it with its boxes off (the same background, lights
  // and multisampling), read back.
  // samples: multisampling, 4 as the window's view has it; 1 draws each pixel once, as a camera's
  // sensor sees it, at about a third of the cost.
  TOffscreenPicture Render(const TGLBaseSceneObject& root, const TGLCamera& camera, int width, int height,
                           bool depth = false, int samples = kViewSamples);
  // The scene from an eye: eye is the eye's frame in the world, eye[0] to eye[2] (glm's columns)
  // the picture's right, up and backward axes (it looks along -eye[2]), eye[3] its place;
  // fieldOfView the horizontal angle in degrees (above 0, below 180; the vertical one follows from
  // the picture's shape, pixels being square); nothing nearer than nearDistance or farther than
  // farDistance is drawn (0 < nearDistance < farDistance). Throws vorlix::Exception for other
  // values and for a size of which a side is below 1 or beyond what the context can hold.
  TOffscreenPicture RenderFrom(const TGLBaseSceneObject& root, const glm::mat4& eye, double fieldOfView,
                               double nearDistance, double farDistance, int width, int height, bool depth = false,
                               int samples = kViewSamples);
  // The window view's multisampling, which pictures of the view have too.
  static constexpr int kViewSamples = 4;

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
