#pragma once
// The robots' cameras drawn offscreen: the world's camera sampler on an offscreen renderer, drawing
// the world model's scene (robots' hulls and wheels included, as a real camera sees its own robot
// when it lies in its field of view).
#include <memory>

#include "offscreen/OffscreenRenderer.h"
#include "world/CameraSampler.h"

class TGLBaseSceneObject;

class TOffscreenCameraSampler : public TCameraSampler {
 public:
  // Draws root's scene (borrowed: it must outlive the sampler) with a renderer of its own; throws
  // what making the renderer throws.
  explicit TOffscreenCameraSampler(const TGLBaseSceneObject& root);
  // The same with a renderer borrowed (the window's, shared with its other pictures).
  TOffscreenCameraSampler(const TGLBaseSceneObject& root, TOffscreenRenderer& renderer);

  void Capture(const TCameraShot& shot, std::vector<std::uint8_t>& rgb, std::vector<float>& depth) override;

 private:
  const TGLBaseSceneObject& FRoot;
  std::unique_ptr<TOffscreenRenderer> FOwnRenderer;  // null when borrowed
  TOffscreenRenderer& FRenderer;
};

// The factory the programs hand their worlds: one sampler on a renderer of its own.
std::unique_ptr<TCameraSampler> MakeOffscreenCameraSampler(const TGLBaseSceneObject& root);
// The same on renderer, made first when null and kept there for the samplers of the worlds made
// after (a world built again): its context is made once, and its display lists serve the meshes
// of the same shapes again. renderer must outlive the samplers.
std::unique_ptr<TCameraSampler> MakeOffscreenCameraSamplerOn(const TGLBaseSceneObject& root,
                                                             std::unique_ptr<TOffscreenRenderer>& renderer);
