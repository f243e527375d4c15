#include "GLSceneWindow.h"

#include <memory>

#include <QCoreApplication>
#include <QEvent>

#include "viewer/GLSceneViewer.h"

namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

TGLSceneWindow::TGLSceneWindow(TGLSceneViewer& viewer)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate), FViewer(viewer) {}

void TGLSceneWindow::initializeGL() { FViewer.InitializeGL(); }

void TGLSceneWindow::paintGL() { FViewer.Render(); }

// The window covers the viewer exactly, so positions in the window are positions in the viewer.
// The viewer's own handlers then run as for a widget, and what they leave unaccepted goes on to
// its parents.
bool TGLSceneWindow::event(QEvent* event) {
  if (IsInput(event->type())) {
    const std::unique_ptr<QEvent> copy(event->clone());
    QCoreApplication::sendEvent(&FViewer, copy.get());
    event->setAccepted(copy->isAccepted());
    return true;
  }
  return QOpenGLWindow::event(event);
}
