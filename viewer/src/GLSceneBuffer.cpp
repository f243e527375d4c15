/*
 * Holds the picture settings and pushes each change to the view: a new colour asks for a repaint,
 * new antialiasing hands over a whole new surface format.
 */
#include "viewer/GLSceneBuffer.h"

#include "viewer/GLSceneViewer.h"

TGLSceneBuffer::TGLSceneBuffer(TGLSceneViewer& view) : FView(view) {}

void TGLSceneBuffer::SetBackgroundColor(const QColor& color) {
  FBackgroundColor = color;
  FView.Invalidate();
}

void TGLSceneBuffer::SetAntiAliasing(TGLAntiAliasing antiAliasing) {
  FAntiAliasing = antiAliasing;
  FView.SetFormat(SurfaceFormat(antiAliasing));
}

int TGLSceneBuffer::Samples(TGLAntiAliasing antiAliasing) {
  switch (antiAliasing) {
    case aaNone:
      return 0;
    case aa2x:
      return 2;
    case aa4x:
      return 4;
  }
  // Reached only by a value outside the enumerators, which then means no multisampling.
  return 0;
}

QSurfaceFormat TGLSceneBuffer::SurfaceFormat(TGLAntiAliasing antiAliasing) {
  // Starts from the application's default, so options not set below carry over.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  // OpenGL profiles exist only from version 3.2 on, so a lower version would make the profile
  // request meaningless.
  format.setVersion(3, 2);
  // Without it, Mesa answers a compatibility request with a core context, where glBegin fails.
  format.setOption(QSurfaceFormat::DeprecatedFunctions);
  format.setDepthBufferSize(24);
  format.setSamples(Samples(antiAliasing));
  return format;
}

void TGLSceneBuffer::SetDefaultSurfaceFormat(TGLAntiAliasing antiAliasing) {
  QSurfaceFormat::setDefaultFormat(SurfaceFormat(antiAliasing));
}
