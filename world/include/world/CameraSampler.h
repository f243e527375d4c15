#pragma once
// What draws a robot's camera. The world has no OpenGL: a layer above it that renders the scene
// offscreen gives the world a sampler (vorlix-sim, the Python package, the window); without one a
// camera's readings keep an empty picture.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

struct TCameraShot {
  // The camera's frame in the world, the shared matrix layout: row 0 its X axis (the picture's
  // right), row 1 its Y axis (the picture's up), row 2 its Z axis (it looks along -Z), row 3 its place.
  glm::mat4 pose{1.0f};
  int width = 0, height = 0;
  double fieldOfView = 60;  // horizontal, degrees
  double nearDistance = 1, farDistance = 1000;
  bool depth = false;
};

class TCameraSampler {
 public:
  virtual ~TCameraSampler() = default;
  // Draws the world as the shot sees it: rgb gets width x height x 3 bytes (row 0 the top), depth,
  // when the shot asks, width x height distances along each pixel's ray (+inf where nothing lies
  // nearer than farDistance). Throws vorlix::Exception when it cannot draw.
  virtual void Capture(const TCameraShot& shot, std::vector<std::uint8_t>& rgb, std::vector<float>& depth) = 0;
};

class TGLBaseSceneObject;

// Makes the sampler that draws the scene under root (a world model's scene, which outlives it);
// throws vorlix::Exception when it cannot draw at all (no offscreen context).
using TCameraSamplerFactory = std::function<std::unique_ptr<TCameraSampler>(const TGLBaseSceneObject& root)>;
