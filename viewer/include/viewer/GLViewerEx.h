#pragma once
// The 3D view with mouse camera control: dragging with one combination of button and keys orbits
// the camera around its target, dragging with another (or turning the wheel) changes its distance
// to the target. Which combination does what is held in the view's TGLCameraControl.
#include <cstdint>
#include <memory>

#include "viewer/CameraMouseRules.h"
#include "viewer/GLCameraControl.h"
#include "viewer/GLSceneViewer.h"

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
