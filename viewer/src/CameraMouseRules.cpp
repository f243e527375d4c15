/*
 * Turns mouse positions, held buttons and wheel turns into camera motions, which the caller then
 * applies through ApplyTo. A drag is measured step by step: MouseDown stores the starting point,
 * and each accepted MouseMove returns the motion since the stored point and moves that point on.
 * The wheel uses no position, only its delta and the control's factor.
 */
#include "viewer/CameraMouseRules.h"

#include <cmath>

#include "viewer/GLCameraControl.h"

namespace {

constexpr TShiftState kAnyButton = ssLeft | ssRight | ssMiddle;
constexpr long double kDistanceStep = 1.1L;
constexpr long double kPixelsPerDistanceStep = 30.0L;
constexpr long double kWheelDeltaPerDistanceStep = 1200.0L;

TCameraMotion Orbit(int dy, int dx) {
  TCameraMotion motion;
  motion.kind = TCameraMotion::cmOrbit;
  motion.pitchDelta = static_cast<float>(dy);
  motion.turnDelta = static_cast<float>(dx);
  return motion;
}

// The ratio is computed in extended precision and rounded once, to a float.
TCameraMotion Distance(long double exponent) {
  TCameraMotion motion;
  motion.kind = TCameraMotion::cmDistance;
  motion.distanceRatio = static_cast<float>(std::pow(kDistanceStep, exponent));
  return motion;
}

}  // namespace

void TCameraMotion::ApplyTo(TGLCamera& camera) const {
  switch (kind) {
    case cmNone:
      break;
    case cmOrbit:
      camera.MoveAroundTarget(pitchDelta, turnDelta);
      break;
    case cmDistance:
      camera.AdjustDistanceToTarget(distanceRatio);
      break;
  }
}

void TCameraMouseRules::MouseDown(int x, int y) {
  FLastMouseX = x;
  FLastMouseY = y;
}

TCameraMotion TCameraMouseRules::MouseMove(bool hasCamera, TShiftState shift, int x, int y) {
  if (!hasCamera || !(shift & kAnyButton)) return {};
  const int dx = FLastMouseX - x;
  const int dy = FLastMouseY - y;
  // Stored before the methods are compared, so a drag that matches neither still moves the
  // reference point, and pressing a key halfway causes no jump.
  FLastMouseX = x;
  FLastMouseY = y;
  // With a button held the state is never empty, so the no-button methods (cocmNone, cdcmNone,
  // cdcmMouseWheel) never match here.
  if (shift == kCameraOrbitRequiredShiftState[FControl.OrbitControlMethod()]) return Orbit(dy, dx);
  if (shift == kCameraDistanceRequiredShiftState[FControl.DistanceToTargetControlMethod()]) {
    // Moving up makes dy positive: 30 pixels up give 1.1 (farther), 30 down give 1/1.1, so the two
    // cancel out.
    return Distance(static_cast<long double>(dy) / kPixelsPerDistanceStep);
  }
  return {};
}

std::optional<TCameraMotion> TCameraMouseRules::MouseWheel(bool hasCamera, int wheelDelta) const {
  if (!hasCamera) return std::nullopt;
  // One notch of 120 at factor 1 gives 1.1 to the power 0.1, about 1.0096.
  return Distance(static_cast<long double>(wheelDelta) / kWheelDeltaPerDistanceStep * FControl.MouseWheelFactor());
}
