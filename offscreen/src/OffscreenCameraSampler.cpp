#include "offscreen/OffscreenCameraSampler.h"

#include <utility>

TOffscreenCameraSampler::TOffscreenCameraSampler(const TGLBaseSceneObject& root)
    : FRoot(root), FOwnRenderer(std::make_unique<TOffscreenRenderer>()), FRenderer(*FOwnRenderer) {}

TOffscreenCameraSampler::TOffscreenCameraSampler(const TGLBaseSceneObject& root, TOffscreenRenderer& renderer)
    : FRoot(root), FRenderer(renderer) {}

void TOffscreenCameraSampler::Capture(const TCameraShot& shot, std::vector<std::uint8_t>& rgb,
                                      std::vector<float>& depth) {
  TOffscreenPicture picture = FRenderer.RenderFrom(FRoot, shot.pose, shot.fieldOfView, shot.nearDistance,
                                                   shot.farDistance, shot.width, shot.height, shot.depth);
  rgb = std::move(picture.rgb);
  if (shot.depth)
    depth = std::move(picture.depth);
  else
    depth.clear();
}

std::unique_ptr<TCameraSampler> MakeOffscreenCameraSampler(const TGLBaseSceneObject& root) {
  return std::make_unique<TOffscreenCameraSampler>(root);
}
