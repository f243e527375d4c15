#pragma once
// The native OpenGL window that a TGLSceneViewer hosts: it draws through the viewer and hands its
// mouse and key events to the viewer, as if they had come to the widget itself.
#include <QOpenGLWindow>

class TGLSceneViewer;

class TGLSceneWindow : public QOpenGLWindow {
  Q_OBJECT

 public:
  explicit TGLSceneWindow(TGLSceneViewer& viewer);

 protected:
  void initializeGL() override;
  void paintGL() override;
  bool event(QEvent* event) override;

 private:
  TGLSceneViewer& FViewer;
};
