#pragma once
// The window's everyday tools, added to the stored layout at run time: pause (Space) and single
// frames while paused (the period key); the speed control beside the status line with the speed
// the world reached; a picture of the 3D view (F12); the "ground grid" and "live charts" check
// boxes on the side panel, the charts under the view, beside the panel, and the choice of the
// sensor value they chart under "live charts". The stored layout is unchanged
// until one of them is used: running at x5, no grid, no charts.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <vector>

#include "ChartSensor.h"
#include "RunControl.h"
#include "ViewPicture.h"

class QAction;
class QCheckBox;
class QComboBox;
class TLiveCharts;
class TVorlixMainfForm;

class TWindowTools : public QObject {
  Q_OBJECT

 public:
  // Adds the controls to form, which owns them and this object.
  explicit TWindowTools(TVorlixMainfForm& form);

  TRunControl& Run() { return FRun; }
  const TRunControl& Run() const { return FRun; }
  // Selects speed (one of TRunControl::kSpeeds) in the speed control.
  void SetSpeed(double speed);
  void SetPaused(bool paused);

  // After a tick of deltaTime real seconds that advanced the world by simulated seconds.
  void FrameDone(double deltaTime, double simulated);
  // What the status line shows after the frame time: "   x4.9 of x5" or "   Paused", and the last
  // picture's message for a few seconds after it.
  QString StatusText() const;

  // Draws the grid when its box is checked; inside the view's rendering, before the see-through
  // objects, with the camera's matrices in force.
  void DrawGroundGrid();
  // Writes the view's picture into the current folder and says so in the status line.
  TPictureResult SavePicture();
  // Lists the chartable values of the sensors of the world's robot of that index (the driven one)
  // in the sensor choice, "none" chosen.
  void ListSensors(size_t robot);

  QComboBox* cbSpeed = nullptr;
  QCheckBox* chkGroundGrid = nullptr;
  QCheckBox* chkLiveCharts = nullptr;
  TLiveCharts* liveCharts = nullptr;
  // "none", then each of the listed robot's chartable sensor values; shown with the charts while
  // that robot has some.
  QComboBox* cbChartSensor = nullptr;
  QAction* actPause = nullptr;
  QAction* actStep = nullptr;
  QAction* actPicture = nullptr;

 private:
  void ChartSensor(int choice);
  void ShowSensorChoice();

  TVorlixMainfForm& FForm;
  size_t FSensorRobot = 0;
  std::vector<TChartedSensor> FSensorValues;
  const TChartedSensor* FCharted = nullptr;  // into FSensorValues; null: none
  TRunControl FRun;
  QString FNote;
  QElapsedTimer FNoteAge;
};
