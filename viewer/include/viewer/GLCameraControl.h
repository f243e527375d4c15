#pragma once
// The settings of a view's mouse camera control: which combination of mouse button and keys
// orbits the camera and which changes its distance to the target, and how much the wheel does.
// Plain settings and rules, apart from any widget: a refused setting is reported through a
// callback, which the view points at its error box.
#include <cstdint>
#include <functional>

#include <QObject>
#include <QString>

#include "viewer/ShiftState.h"

class TGLSceneViewerEx;

inline constexpr char SCameraControlConflict[] = "Camera orbit and distance to target control methods conflict.";

// The settings of a view's mouse camera control. Invariant, kept by both method setters: either
// the distance method is cdcmMouseWheel, or the two methods require different shift states.
class TGLCameraControl {
  Q_GADGET
  Q_PROPERTY(TCameraDistanceControlMethod DistanceToTargetControlMethod READ DistanceToTargetControlMethod WRITE
                 SetDistanceToTargetControlMethod)
  Q_PROPERTY(TCameraOrbitControlMethod OrbitControlMethod READ OrbitControlMethod WRITE SetOrbitControlMethod)
  Q_PROPERTY(qint32 MouseWheelFactor READ MouseWheelFactor WRITE SetMouseWheelFactor)

 public:
  enum TCameraOrbitControlMethod : std::uint8_t {
    cocmNone,
    cocmMouseBtnLeft,
    cocmMouseBtnMiddle,
    cocmMouseBtnRight,
    cocmShiftMouseBtnLeft,
    cocmShiftMouseBtnMiddle,
    cocmShiftMouseBtnRight,
    cocmCtrlMouseBtnLeft,
    cocmCtrlMouseBtnMiddle,
    cocmCtrlMouseBtnRight,
    cocmAltMouseBtnLeft,
    cocmAltMouseBtnMiddle,
    cocmAltMouseBtnRight,
  };
  Q_ENUM(TCameraOrbitControlMethod)

  enum TCameraDistanceControlMethod : std::uint8_t {
    cdcmNone,
    cdcmMouseWheel,
    cdcmShiftMouseBtnLeft,
    cdcmShiftMouseBtnMiddle,
    cdcmShiftMouseBtnRight,
    cdcmCtrlMouseBtnLeft,
    cdcmCtrlMouseBtnMiddle,
    cdcmCtrlMouseBtnRight,
    cdcmAltMouseBtnLeft,
    cdcmAltMouseBtnMiddle,
    cdcmAltMouseBtnRight,
  };
  Q_ENUM(TCameraDistanceControlMethod)

  // Shows why a setting was refused; returns when the user has read it.
  using TConflictReporter = std::function<void(const QString& message)>;

  // Defaults: cdcmMouseWheel, cocmMouseBtnRight, wheel factor 1. The owner may be null; not owned.
  explicit TGLCameraControl(TGLSceneViewerEx* owner);
  TGLCameraControl(const TGLCameraControl&) = delete;
  TGLCameraControl& operator=(const TGLCameraControl&) = delete;

  TGLSceneViewerEx* Owner() const { return FOwner; }

  TCameraDistanceControlMethod DistanceToTargetControlMethod() const { return FDistanceMethod; }
  // A value that would break the invariant (or is no method at all) is refused: the reporter
  // shows SCameraControlConflict and the old value stays. Never throws.
  void SetDistanceToTargetControlMethod(TCameraDistanceControlMethod method);
  TCameraOrbitControlMethod OrbitControlMethod() const { return FOrbitMethod; }
  // Refuses as SetDistanceToTargetControlMethod does.
  void SetOrbitControlMethod(TCameraOrbitControlMethod method);
  // Multiplies the wheel's effect; any value (0 stops the wheel, a negative one reverses it).
  std::int32_t MouseWheelFactor() const { return FMouseWheelFactor; }
  void SetMouseWheelFactor(std::int32_t factor) { FMouseWheelFactor = factor; }

  // Copies the three settings of source as they are (source keeps the invariant too).
  void Assign(const TGLCameraControl& source);

  // The view that owns the control shows refusals in a modal error box; without a reporter they
  // go to Qt's log as warnings.
  void SetConflictReporter(TConflictReporter reporter) { FConflictReporter = std::move(reporter); }

 private:
  void ReportConflict(const QString& message) const;

  TCameraDistanceControlMethod FDistanceMethod = cdcmMouseWheel;
  TCameraOrbitControlMethod FOrbitMethod = cocmMouseBtnRight;
  std::int32_t FMouseWheelFactor = 1;
  TGLSceneViewerEx* FOwner;
  TConflictReporter FConflictReporter;
};

using TCameraOrbitControlMethod = TGLCameraControl::TCameraOrbitControlMethod;
using TCameraDistanceControlMethod = TGLCameraControl::TCameraDistanceControlMethod;
// The methods by their bare names too. One using-declaration per enumerator rather than a
// namespace-wide "using enum": clang 14 takes a later "using enum" of the same enumeration inside
// a class (TGLSceneViewerEx has one) for a redeclaration and then cannot parse the view.
using TGLCameraControl::cdcmAltMouseBtnLeft;
using TGLCameraControl::cdcmAltMouseBtnMiddle;
using TGLCameraControl::cdcmAltMouseBtnRight;
using TGLCameraControl::cdcmCtrlMouseBtnLeft;
using TGLCameraControl::cdcmCtrlMouseBtnMiddle;
using TGLCameraControl::cdcmCtrlMouseBtnRight;
using TGLCameraControl::cdcmMouseWheel;
using TGLCameraControl::cdcmNone;
using TGLCameraControl::cdcmShiftMouseBtnLeft;
using TGLCameraControl::cdcmShiftMouseBtnMiddle;
using TGLCameraControl::cdcmShiftMouseBtnRight;
using TGLCameraControl::cocmAltMouseBtnLeft;
using TGLCameraControl::cocmAltMouseBtnMiddle;
using TGLCameraControl::cocmAltMouseBtnRight;
using TGLCameraControl::cocmCtrlMouseBtnLeft;
using TGLCameraControl::cocmCtrlMouseBtnMiddle;
using TGLCameraControl::cocmCtrlMouseBtnRight;
using TGLCameraControl::cocmMouseBtnLeft;
using TGLCameraControl::cocmMouseBtnMiddle;
using TGLCameraControl::cocmMouseBtnRight;
using TGLCameraControl::cocmNone;
using TGLCameraControl::cocmShiftMouseBtnLeft;
using TGLCameraControl::cocmShiftMouseBtnMiddle;
using TGLCameraControl::cocmShiftMouseBtnRight;

// The shift state each method requires, indexed by the method's ordinal. An event matches a method
// only when its shift state equals the required one exactly.
inline constexpr TShiftState kCameraOrbitRequiredShiftState[] = {
    0,                   // cocmNone
    ssLeft,              // cocmMouseBtnLeft
    ssMiddle,            // cocmMouseBtnMiddle
    ssRight,             // cocmMouseBtnRight
    ssShift | ssLeft,    // cocmShiftMouseBtnLeft
    ssShift | ssMiddle,  // cocmShiftMouseBtnMiddle
    ssShift | ssRight,   // cocmShiftMouseBtnRight
    ssCtrl | ssLeft,     // cocmCtrlMouseBtnLeft
    ssCtrl | ssMiddle,   // cocmCtrlMouseBtnMiddle
    ssCtrl | ssRight,    // cocmCtrlMouseBtnRight
    ssAlt | ssLeft,      // cocmAltMouseBtnLeft
    ssAlt | ssMiddle,    // cocmAltMouseBtnMiddle
    ssAlt | ssRight,     // cocmAltMouseBtnRight
};
inline constexpr TShiftState kCameraDistanceRequiredShiftState[] = {
    0,                   // cdcmNone
    0,                   // cdcmMouseWheel
    ssShift | ssLeft,    // cdcmShiftMouseBtnLeft
    ssShift | ssMiddle,  // cdcmShiftMouseBtnMiddle
    ssShift | ssRight,   // cdcmShiftMouseBtnRight
    ssCtrl | ssLeft,     // cdcmCtrlMouseBtnLeft
    ssCtrl | ssMiddle,   // cdcmCtrlMouseBtnMiddle
    ssCtrl | ssRight,    // cdcmCtrlMouseBtnRight
    ssAlt | ssLeft,      // cdcmAltMouseBtnLeft
    ssAlt | ssMiddle,    // cdcmAltMouseBtnMiddle
    ssAlt | ssRight,     // cdcmAltMouseBtnRight
};
