/*
 * Keeps the orbit and distance methods from answering to the same shift state. Each setter first
 * checks that the value has a table entry, then compares its required state with that of the other
 * method, and stores it only if both checks pass.
 */
#include "viewer/GLCameraControl.h"

#include <iterator>

#include <QtDebug>

namespace {

constexpr char SUnknownOrbitMethod[] = "Unknown camera orbit control method %1.";
constexpr char SUnknownDistanceMethod[] = "Unknown camera distance to target control method %1.";

// The enum's underlying byte can hold values beyond the last enumerator, so this check must come
// before the value indexes the table.
bool IsKnown(TCameraOrbitControlMethod method) { return method < std::size(kCameraOrbitRequiredShiftState); }

bool IsKnown(TCameraDistanceControlMethod method) { return method < std::size(kCameraDistanceRequiredShiftState); }

}  // namespace

TGLCameraControl::TGLCameraControl(TGLSceneViewerEx* owner) : FOwner(owner) {}

void TGLCameraControl::SetDistanceToTargetControlMethod(TCameraDistanceControlMethod method) {
  if (method == FDistanceMethod) return;
  if (!IsKnown(method)) {
    // The wheel is exempt because its table entry is 0, like that of cocmNone. cdcmNone is not, so
    // it is refused while the orbit method is cocmNone.
    ReportConflict(QString(SUnknownDistanceMethod).arg(static_cast<int>(method)));
  } else if (method != cdcmMouseWheel &&
             kCameraDistanceRequiredShiftState[method] == kCameraOrbitRequiredShiftState[FOrbitMethod]) {
    ReportConflict(SCameraControlConflict);
  } else {
    FDistanceMethod = method;
  }
}

void TGLCameraControl::SetOrbitControlMethod(TCameraOrbitControlMethod method) {
  if (method == FOrbitMethod) return;
  if (!IsKnown(method)) {
    ReportConflict(QString(SUnknownOrbitMethod).arg(static_cast<int>(method)));
  } else if (FDistanceMethod != cdcmMouseWheel &&
             kCameraDistanceRequiredShiftState[FDistanceMethod] == kCameraOrbitRequiredShiftState[method]) {
    ReportConflict(SCameraControlConflict);
  } else {
    FOrbitMethod = method;
  }
}

void TGLCameraControl::Assign(const TGLCameraControl& source) {
  // Copied directly, since going through the setters one by one could refuse a passing combination
  // of old and new methods. Owner and reporter stay.
  FDistanceMethod = source.FDistanceMethod;
  FOrbitMethod = source.FOrbitMethod;
  FMouseWheelFactor = source.FMouseWheelFactor;
}

void TGLCameraControl::ReportConflict(const QString& message) const {
  if (FConflictReporter) {
    FConflictReporter(message);
  } else {
    qWarning().noquote() << message;
  }
}
