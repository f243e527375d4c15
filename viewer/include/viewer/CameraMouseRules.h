#pragma once
// Which camera motion a mouse event over the view asks for. Plain logic, apart from any widget:
// the view feeds it its events and applies the motions to its camera.
#include <optional>

#include "scene/GLCamera.h"
#include "viewer/ShiftState.h"

class TGLCameraControl;

// One motion of the camera around its target.
struct TCameraMotion {
  enum TKind { cmNone, cmOrbit, cmDistance };
  TKind kind = cmNone;
  float pitchDelta = 0.0f;     // cmOrbit: degrees
  float turnDelta = 0.0f;      // cmOrbit: degrees
  float distanceRatio = 1.0f;  // cmDistance: new distance / old distance

  // Orbits or moves the camera; both do nothing to a camera without a target object.
  void ApplyTo(TGLCamera& camera) const;
};

class TCameraMouseRules {
 public:
  // Reads the control's settings at every event; the control must outlive the rules.
  explicit TCameraMouseRules(const TGLCameraControl& control) : FControl(control) {}

  // Any button pressed at (x, y), client coordinates: the next drag measures from there.
  void MouseDown(int x, int y);
  // The mouse at (x, y) with the keys and buttons in shift. Without a camera or a button held,
  // nothing happens and the last position stays. Otherwise the move from the last position orbits
  // (one degree per pixel) when shift is exactly the orbit method's state, else changes the
  // distance (by 1.1 per 30 pixels upward) when it is exactly the distance method's state.
  TCameraMotion MouseMove(bool hasCamera, TShiftState shift, int x, int y);
  // wheelDelta in eighths of a degree (120 a notch). Always a distance change, whatever the
  // distance method: 1.1 to the power wheelDelta / 1200 times the control's wheel factor. Empty
  // (the event is not handled) without a camera.
  std::optional<TCameraMotion> MouseWheel(bool hasCamera, int wheelDelta) const;

  int LastMouseX() const { return FLastMouseX; }
  int LastMouseY() const { return FLastMouseY; }

 private:
  const TGLCameraControl& FControl;
  int FLastMouseX = 0;
  int FLastMouseY = 0;
};
