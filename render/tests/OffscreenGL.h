#pragma once
// A compatibility-profile context with an offscreen framebuffer, for drawing pictures in tests and
// reading them back.
#include <memory>

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "render/GLSceneRenderer.h"

class TOffscreenGL {
 public:
  // Fails the running test (and leaves IsValid() false) when no context can be made current.
  TOffscreenGL();
  ~TOffscreenGL();
  bool IsValid() const { return FValid; }
  const TGLSceneRenderer& Renderer() const { return FRenderer; }

  // Draws root through camera into a width x height framebuffer without multisampling, so that
  // pixels hold exact colours; returns the picture with its top row first. One renderer draws
  // every picture, as a view draws its frames.
  QImage Render(const TGLBaseSceneObject& root, const TGLCamera& camera, int width, int height,
                const glm::vec4& background = glm::vec4(0, 0, 0, 1));

 private:
  QOffscreenSurface FSurface;
  QOpenGLContext FContext;
  std::unique_ptr<QOpenGLFramebufferObject> FFramebuffer;
  TGLSceneRenderer FRenderer;
  bool FValid = false;
};
