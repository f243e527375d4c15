#include "offscreen/OffscreenCameraSampler.h"

#include <cstdlib>
#include <utility>

TOffscreenCameraSampler::TOffscreenCameraSampler(const TGLBaseSceneObject& root)
    : FRoot(root), FOwnRenderer(std::make_unique<TOffscreenRenderer>()), FRenderer(*FOwnRenderer) {}

TOffscreenCameraSampler::TOffscreenCameraSampler(const TGLBaseSceneObject& root, TOffscreenRenderer& renderer)
    : FRoot(root), FRenderer(renderer) {}

void TOffscreenCameraSampler::Capture(const TCameraShot& shot, std::vector<std::uint8_t>& rgb,
                                      std::vector<float>& depth) {
  // A camera's pixel is one sample, as a sensor's is: multisampling would smooth edges a real
  // camera shows and cost about three times as much.
  TOffscreenPicture picture = FRenderer.RenderFrom(FRoot, shot.pose, shot.fieldOfView, shot.nearDistance,
                                                   shot.farDistance, shot.width, shot.height, shot.depth, 1);
  rgb = std::move(picture.rgb);
  if (shot.depth)
    depth = std::move(picture.depth);
  else
    depth.clear();
}

namespace {

void ChooseRasteriserThreads() {
  // Mesa's software rasteriser splits a picture among a thread per core; a camera's picture is too
  // small for that to pay: a 160 x 120 picture of the maze took 1.25 ms of wall and 3.2 ms of CPU on
  // 15 cores, 0.50 ms of both drawn on the caller's thread (sensor-cost-bench --camera 160x120), and
  // a sweep already runs a worker per core. Only where the user has not chosen, and only for the
  // screens made from now on (a window's own is made already).
  setenv("LP_NUM_THREADS", "0", 0);
}

}  // namespace

std::unique_ptr<TCameraSampler> MakeOffscreenCameraSampler(const TGLBaseSceneObject& root) {
  ChooseRasteriserThreads();
  return std::make_unique<TOffscreenCameraSampler>(root);
}

std::unique_ptr<TCameraSampler> MakeOffscreenCameraSamplerOn(const TGLBaseSceneObject& root,
                                                             std::unique_ptr<TOffscreenRenderer>& renderer) {
  if (!renderer) {
    ChooseRasteriserThreads();
    renderer = std::make_unique<TOffscreenRenderer>();
  }
  return std::make_unique<TOffscreenCameraSampler>(root, *renderer);
}
