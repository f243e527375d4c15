#pragma once
// "display camera": the driven robot's first camera's latest picture in a small panel over the
// view's top right corner, while the box on the side panel is checked. The box shows only in a
// world where some robot carries a camera.
#include <cstdint>

#include <QObject>

class QCheckBox;
class QLabel;
class TVorlixMainfForm;

class TCameraPanel : public QObject {
  Q_OBJECT

 public:
  // The widest the picture is shown; a wider camera's picture is scaled down to it.
  static constexpr int kMostWidth = 320;

  // Adds the box under the panel's lowest control and the picture over the view; form owns them
  // and this object.
  explicit TCameraPanel(TVorlixMainfForm& form);

  // Once the robots are built: shows the box when some robot has a camera.
  void RobotsBuilt();
  // The keys drive robot from now on: its first camera's pictures are shown.
  void SetRobot(std::size_t robot);
  // After each frame: shows the camera's picture when it has taken a new one.
  void FrameDone();

  QCheckBox* chkDisplayCamera = nullptr;
  QLabel* lblCamera = nullptr;

 private:
  void Show(bool shown);

  TVorlixMainfForm& FForm;
  std::size_t FRobot = 0;
  std::int64_t FShownIndex = -1;  // the reading shown, -1: none yet
};
