/*
 * Draws scenes into an offscreen framebuffer and reads them back as images. The constructor makes
 * the context current and leaves it so, and FValid records whether that worked; without it,
 * drawing returns a null image and clean-up is skipped. The framebuffer is kept from one picture
 * to the next and replaced only when the requested size changes.
 */
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include "render/GLErrors.h"

namespace {

QSurfaceFormat CompatibilityFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(3, 2);
  // Without it, Mesa answers a compatibility request with a core context, where glBegin fails.
  format.setOption(QSurfaceFormat::DeprecatedFunctions);
  format.setDepthBufferSize(24);
  return format;
}

}  // namespace

TOffscreenGL::TOffscreenGL() {
  FSurface.setFormat(CompatibilityFormat());
  FSurface.create();
  FContext.setFormat(CompatibilityFormat());
  if (!FContext.create()) {
    ADD_FAILURE() << "Could not create an OpenGL context";
    return;
  }
  if (!FContext.makeCurrent(&FSurface)) {
    ADD_FAILURE() << "Could not make the OpenGL context current";
    return;
  }
  FValid = true;
}

TOffscreenGL::~TOffscreenGL() {
  if (!FValid) return;
  FContext.makeCurrent(&FSurface);
  // GL objects can be deleted only while their context is current, and the members are destroyed
  // after this body, so the renderer's objects and the framebuffer go first.
  FRenderer.ReleaseGLObjects();
  FFramebuffer.reset();
  FContext.doneCurrent();
}

QImage TOffscreenGL::Render(const TGLBaseSceneObject& root, const TGLCamera& camera, int width, int height,
                            const glm::vec4& background) {
  if (!FValid) return {};
  if (!FFramebuffer || FFramebuffer->size() != QSize(width, height)) {
    FFramebuffer =
        std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
  }
  FFramebuffer->bind();
  TGLRenderView view;
  view.width = width;
  view.height = height;
  view.backgroundColor = background;
  FRenderer.Render(root, camera, view);
  CheckGLErrors("drawing the test picture");
  return FFramebuffer->toImage();
}
