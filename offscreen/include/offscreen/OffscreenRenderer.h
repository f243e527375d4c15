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
  ~TOffscreenRenderer();
  TOffscreenRenderer(const TOffscreenRenderer&) = delete;
  TOffscreenRenderer& operator=(const TOffscreenRenderer&) = delete;

  // The scene under root through camera (a scene camera, as the window's view uses it), at width x
  // height, drawn as the window's view draws it with its boxes off (the same background, lights
  // and multisampling), read back.
  TOffscreenPicture Render(const TGLBaseSceneObject& root, const TGLCamera& camera, int width, int height,
                           bool depth = false);
  // The scene from an eye: eye's rows 0 to 2 the picture's right, up and backward axes (it looks
  // along -row 2), row 3 its place; fieldOfView the horizontal angle in degrees; nothing nearer
  // than nearDistance or farther than farDistance is drawn.
  TOffscreenPicture RenderFrom(const TGLBaseSceneObject& root, const glm::mat4& eye, double fieldOfView,
                               double nearDistance, double farDistance, int width, int height, bool depth = false);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};
