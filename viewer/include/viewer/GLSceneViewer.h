#pragma once
// The 3D view: a widget that draws a scene through a camera. The picture is drawn straight into a
// native OpenGL window (a QOpenGLWindow) that the widget hosts, so the window system shows it as
// it is: a QOpenGLWidget would have every frame composited into the whole top-level window
// through a second OpenGL pass, which cost more than drawing the scene itself.
#include <memory>

#include <QImage>
#include <QOpenGLWindow>
#include <QWidget>

#include "scene/GLCamera.h"
#include "scene/GLScene.h"
#include "viewer/GLSceneBuffer.h"

class TGLSceneRenderer;
class TGLSceneWindow;

class TGLSceneViewer : public QWidget {
  Q_OBJECT
  // For the stored window layout (.ui), through the same setters as code.
  Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
  Q_PROPERTY(TGLSceneBuffer::TGLAntiAliasing antiAliasing READ antiAliasing WRITE setAntiAliasing)

 public:
  explicit TGLSceneViewer(QWidget* parent = nullptr);
  ~TGLSceneViewer() override;

  // The camera the view renders through, or null (the view then shows the background only).
  // Not owned; whoever deletes the camera clears it here first.
  TGLCamera* Camera() const { return FCamera; }
  void SetCamera(TGLCamera* camera);

  // The scene drawn; when none is set, everything under the camera's topmost ancestor. Not owned.
  TGLScene* Scene() const { return FScene; }
  void SetScene(TGLScene* scene);

  TGLSceneBuffer& Buffer() { return FBuffer; }
  const TGLSceneBuffer& Buffer() const { return FBuffer; }

  // Asks for a new picture: the view repaints at the display's next frame, once however often it
  // is asked before then.
  void Invalidate();

  // The picture the view shows now, drawn again for the caller into a framebuffer of the view's
  // size and samples: the scene and the post-render handlers, read back with its top row first,
  // opaque (QImage::Format_RGB32) as the screen shows it. Null before the view has been shown (it
  // has no OpenGL context yet).
  QImage GrabFramebuffer();

  // The OpenGL format the view asks for, and once it has a context, whether that exists.
  QSurfaceFormat Format() const;
  bool IsValid() const;
  // Takes effect only before the view is first shown.
  void SetFormat(const QSurfaceFormat& format);

  // The native window that shows the picture and receives the mouse and keyboard of the view
  // (the view passes them on to itself). For probes and tests that act as the display does.
  QOpenGLWindow* ViewWindow() const;

  // Property accessors named as Qt's user interface compiler calls them.
  QColor backgroundColor() const { return FBuffer.BackgroundColor(); }
  void setBackgroundColor(const QColor& color) { FBuffer.SetBackgroundColor(color); }
  TGLSceneBuffer::TGLAntiAliasing antiAliasing() const { return FBuffer.AntiAliasing(); }
  void setAntiAliasing(TGLSceneBuffer::TGLAntiAliasing antiAliasing) { FBuffer.SetAntiAliasing(antiAliasing); }

 signals:
  // Raised on every repaint with a camera once the opaque objects are drawn and before the
  // see-through ones, with the context current and the camera's matrices loaded: for what lies on
  // surfaces and must show through see-through objects, not over them.
  void BeforeBlended();
  // Raised on every repaint after the scene is drawn and before the picture is shown, with the
  // context current and the camera's projection (GL_PROJECTION) and view matrix (GL_MODELVIEW)
  // loaded, so that handlers can draw in world coordinates. Without a camera both are identity.
  void PostRender();

 private:
  friend class TGLSceneWindow;
  void InitializeGL();
  void ReleaseGL();
  // Draws the scene and raises PostRender into the bound framebuffer.
  void Render();
  const TGLBaseSceneObject* SceneRoot() const;

  TGLCamera* FCamera = nullptr;
  TGLScene* FScene = nullptr;
  bool FContextUsable = false;
  TGLSceneBuffer FBuffer;
  std::unique_ptr<TGLSceneRenderer> FRenderer;
  // The container is this widget's child and owns the window.
  QWidget* FContainer = nullptr;
  TGLSceneWindow* FWindow = nullptr;
};
