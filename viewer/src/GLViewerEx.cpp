/*
 * Moves the scene's camera by mouse. Presses, moves and wheel turns are reduced to a position, a
 * shift state or a wheel delta; FMouseRules, which works on the settings held by FCameraControl,
 * answers with a motion, and Apply carries it out on the camera and asks for a redraw. The
 * settings go through FCameraControl's setters, and a conflict between them ends in an error box.
 */
#include "viewer/GLViewerEx.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

void ShowErrorBox(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QCoreApplication::applicationName(), message);
}

// The wheel's turn in eighths of a degree. Qt reports a vertical wheel turned with Alt held as a
// horizontal one; the turn is the same.
int WheelDelta(const QWheelEvent& event) {
  const QPoint delta = event.angleDelta();
  // With Alt held, (120, 0) gives 120; without Alt the same turn is a sideways one and gives 0.
  return delta.y() == 0 && (event.modifiers() & Qt::AltModifier) ? delta.x() : delta.y();
}

}  // namespace

// FMouseRules is bound to the object that FCameraControl points to, so that object has to exist
// first.
TGLSceneViewerEx::TGLSceneViewerEx(QWidget* parent)
    : TGLSceneViewer(parent), FCameraControl(std::make_unique<TGLCameraControl>(this)), FMouseRules(*FCameraControl) {
  FCameraControl->SetConflictReporter([this](const QString& message) { ShowErrorBox(this, message); });
}

TGLSceneViewerEx::~TGLSceneViewerEx() = default;

TCameraDistanceControlMethod TGLSceneViewerEx::distanceToTargetControlMethod() const {
  return FCameraControl->DistanceToTargetControlMethod();
}

void TGLSceneViewerEx::setDistanceToTargetControlMethod(TCameraDistanceControlMethod method) {
  FCameraControl->SetDistanceToTargetControlMethod(method);
}

TCameraOrbitControlMethod TGLSceneViewerEx::orbitControlMethod() const { return FCameraControl->OrbitControlMethod(); }

void TGLSceneViewerEx::setOrbitControlMethod(TCameraOrbitControlMethod method) {
  FCameraControl->SetOrbitControlMethod(method);
}

qint32 TGLSceneViewerEx::mouseWheelFactor() const { return FCameraControl->MouseWheelFactor(); }

void TGLSceneViewerEx::setMouseWheelFactor(qint32 factor) { FCameraControl->SetMouseWheelFactor(factor); }

void TGLSceneViewerEx::mousePressEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  FMouseRules.MouseDown(position.x(), position.y());
  TGLSceneViewer::mousePressEvent(event);
}

void TGLSceneViewerEx::mouseMoveEvent(QMouseEvent* event) {
  const QPoint position = event->position().toPoint();
  const TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
  Apply(FMouseRules.MouseMove(Camera() != nullptr, shift, position.x(), position.y()));
  TGLSceneViewer::mouseMoveEvent(event);
}

// The view's own wheel handling replaces the default one, which would pass the event on.
void TGLSceneViewerEx::wheelEvent(QWheelEvent* event) {
  const std::optional<TCameraMotion> motion = FMouseRules.MouseWheel(Camera() != nullptr, WheelDelta(*event));
  // An empty result means there is no camera to zoom; ignoring the event leaves it to the view's
  // parents.
  if (!motion) {
    event->ignore();
    return;
  }
  Apply(*motion);
  event->accept();
}

void TGLSceneViewerEx::Apply(const TCameraMotion& motion) {
  // Without a camera the rules answer a move with cmNone, so this return also keeps a null
  // Camera() from being dereferenced below.
  if (motion.kind == TCameraMotion::cmNone) return;
  motion.ApplyTo(*Camera());
  Invalidate();
}
