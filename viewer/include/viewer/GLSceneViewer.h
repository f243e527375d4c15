#pragma once
// The 3D view: a QOpenGLWidget that draws a scene through a camera.
#include <QOpenGLWidget>

#include "scene/GLCamera.h"
#include "scene/GLScene.h"
#include "viewer/GLSceneBuffer.h"

class TGLSceneViewer : public QOpenGLWidget {
  Q_OBJECT
  // For the stored window layout (.ui), through the same setters as code.
  Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
  Q_PROPERTY(TGLSceneBuffer::TGLAntiAliasing antiAliasing READ antiAliasing WRITE setAntiAliasing)

 public:
  explicit TGLSceneViewer(QWidget* parent = nullptr);

  // The camera the view renders through, or null (the view then shows the background only).
  // Not owned; whoever deletes the camera clears it here first.
  TGLCamera* Camera() const { return FCamera; }
  void SetCamera(TGLCamera* camera);

  // The scene drawn; when none is set, everything under the camera's topmost ancestor. Not owned.
  TGLScene* Scene() const { return FScene; }
  void SetScene(TGLScene* scene);

  TGLSceneBuffer& Buffer() { return FBuffer; }
  const TGLSceneBuffer& Buffer() const { return FBuffer; }

  // Property accessors named as Qt's user interface compiler calls them.
  QColor backgroundColor() const { return FBuffer.BackgroundColor(); }
  void setBackgroundColor(const QColor& color) { FBuffer.SetBackgroundColor(color); }
  TGLSceneBuffer::TGLAntiAliasing antiAliasing() const { return FBuffer.AntiAliasing(); }
  void setAntiAliasing(TGLSceneBuffer::TGLAntiAliasing antiAliasing) { FBuffer.SetAntiAliasing(antiAliasing); }

 signals:
  // Raised on every repaint after the scene is drawn and before the picture is shown, with the
  // context current and the camera's projection (GL_PROJECTION) and view matrix (GL_MODELVIEW)
  // loaded, so that handlers can draw in world coordinates. Without a camera both are identity.
  void PostRender();

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  const TGLBaseSceneObject* SceneRoot() const;

  TGLCamera* FCamera = nullptr;
  bool FContextUsable = false;
  TGLScene* FScene = nullptr;
  TGLSceneBuffer FBuffer;
};
