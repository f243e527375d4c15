#pragma once
// The picture settings of a scene viewer: the colour behind the scene and multisampling.
#include <QColor>
#include <QObject>
#include <QSurfaceFormat>

class TGLSceneViewer;

class TGLSceneBuffer {
  Q_GADGET
 public:
  enum TGLAntiAliasing : quint8 { aaNone, aa2x, aa4x };
  Q_ENUM(TGLAntiAliasing)

  // The view is told when a setting changes; not owned.
  explicit TGLSceneBuffer(TGLSceneViewer& view);
  TGLSceneBuffer(const TGLSceneBuffer&) = delete;
  TGLSceneBuffer& operator=(const TGLSceneBuffer&) = delete;

  // Black unless set.
  const QColor& BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(const QColor& color);

  // aaNone unless set. Takes effect on the view's picture only before the view is first shown:
  // the samples of an OpenGL surface are fixed when it is created.
  TGLAntiAliasing AntiAliasing() const { return FAntiAliasing; }
  void SetAntiAliasing(TGLAntiAliasing antiAliasing);

  static int Samples(TGLAntiAliasing antiAliasing);
  // What the viewer needs of OpenGL: a compatibility context (fixed-function lighting and
  // immediate-mode drawing) with a depth buffer and the samples of antiAliasing.
  static QSurfaceFormat SurfaceFormat(TGLAntiAliasing antiAliasing);
  // Makes SurfaceFormat the application's default. Call it before the QApplication exists:
  // without it, Mesa may answer the window's context with a core profile.
  static void SetDefaultSurfaceFormat(TGLAntiAliasing antiAliasing);

 private:
  TGLSceneViewer& FView;
  QColor FBackgroundColor = Qt::black;
  TGLAntiAliasing FAntiAliasing = aaNone;
};

using TGLAntiAliasing = TGLSceneBuffer::TGLAntiAliasing;
using enum TGLSceneBuffer::TGLAntiAliasing;
