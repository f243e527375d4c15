#pragma once
// The 3D view with mouse camera control: dragging with one combination of button and keys orbits
// the camera around its target, dragging with another (or turning the wheel) changes its distance
// to the target. Which combination does what is held in the view's TGLCameraControl.
#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "viewer/CameraMouseRules.h"
#include "viewer/GLSceneViewer.h"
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

  // By default a modal error box over the owner.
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
using enum TGLCameraControl::TCameraOrbitControlMethod;
using enum TGLCameraControl::TCameraDistanceControlMethod;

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

// The scene viewer with mouse camera control.
class TGLSceneViewerEx : public TGLSceneViewer {
  Q_OBJECT
  // The camera control's settings, for the stored window layout (.ui): uic calls the setters
  // below, which check as the settings object does.
  Q_PROPERTY(TGLCameraControl::TCameraDistanceControlMethod distanceToTargetControlMethod READ
                 distanceToTargetControlMethod WRITE setDistanceToTargetControlMethod)
  Q_PROPERTY(TGLCameraControl::TCameraOrbitControlMethod orbitControlMethod READ orbitControlMethod WRITE
                 setOrbitControlMethod)
  Q_PROPERTY(qint32 mouseWheelFactor READ mouseWheelFactor WRITE setMouseWheelFactor)

 public:
  // The methods by the view's name too, so that a layout can say TGLSceneViewerEx::cdcm...
  using enum TGLCameraControl::TCameraOrbitControlMethod;
  using enum TGLCameraControl::TCameraDistanceControlMethod;

  explicit TGLSceneViewerEx(QWidget* parent = nullptr);
  ~TGLSceneViewerEx() override;

  // The view's own settings object; it lives as long as the view.
  TGLCameraControl& CameraControl() { return *FCameraControl; }
  const TGLCameraControl& CameraControl() const { return *FCameraControl; }
  // Copies the settings of control; the view keeps its own object.
  void SetCameraControl(const TGLCameraControl& control) { FCameraControl->Assign(control); }

  // Client position of the last button press, or of the last move that had a camera and a button.
  int LastMouseX() const { return FMouseRules.LastMouseX(); }
  int LastMouseY() const { return FMouseRules.LastMouseY(); }

  // Property accessors named as Qt's user interface compiler calls them.
  TCameraDistanceControlMethod distanceToTargetControlMethod() const;
  void setDistanceToTargetControlMethod(TCameraDistanceControlMethod method);
  TCameraOrbitControlMethod orbitControlMethod() const;
  void setOrbitControlMethod(TCameraOrbitControlMethod method);
  qint32 mouseWheelFactor() const;
  void setMouseWheelFactor(qint32 factor);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Apply(const TCameraMotion& motion);

  std::unique_ptr<TGLCameraControl> FCameraControl;
  TCameraMouseRules FMouseRules;
};
