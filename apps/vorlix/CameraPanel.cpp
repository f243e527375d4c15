#include "CameraPanel.h"

#include <algorithm>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "WindowTools.h"
#include "fVorlix.h"
#include "world/RobotSensors.h"

namespace {

// The first camera of robot's sensors, or -1.
int FirstCamera(const TWorldRobot& robot) {
  if (!robot.sensors) return -1;
  const auto& sensors = robot.sensors->Descriptions();
  for (std::size_t i = 0; i < sensors.size(); ++i)
    if (sensors[i].type == TSensorType::kCamera) return int(i);
  return -1;
}

}  // namespace

TCameraPanel::TCameraPanel(TVorlixMainfForm& form) : QObject(&form), FForm(form) {
  chkDisplayCamera = new QCheckBox(QStringLiteral("display camera"), form.Panel1);
  chkDisplayCamera->setObjectName(QStringLiteral("chkDisplayCamera"));
  chkDisplayCamera->setToolTip(QStringLiteral("the driven robot's first camera's latest picture"));
  // Under the panel's lowest control (the sensor choice of the live charts, shown or not), at the
  // boxes' own left and size.
  const QRect box = form.chkDisplaySensors->geometry();
  const int lowest = std::max(form.Panel1->childrenRect().bottom(), form.Tools().cbChartSensor->geometry().bottom());
  chkDisplayCamera->setGeometry(QRect(box.x(), lowest + 8, box.width() + 8, box.height()));
  chkDisplayCamera->hide();
  // Over the view's corner: a child of the view, so that it moves with it and never takes the keys.
  lblCamera = new QLabel(form.GLSceneViewerEx1);
  lblCamera->setObjectName(QStringLiteral("lblCamera"));
  lblCamera->setFocusPolicy(Qt::NoFocus);
  lblCamera->setAttribute(Qt::WA_TransparentForMouseEvents);
  lblCamera->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #808080; background: black; }"));
  lblCamera->hide();
  connect(chkDisplayCamera, &QCheckBox::toggled, this, &TCameraPanel::Show);
}

void TCameraPanel::RobotsBuilt() {
  bool any = false;
  for (const TWorldRobot& robot : FForm.World().Robots()) any = any || FirstCamera(robot) >= 0;
  chkDisplayCamera->setVisible(any);
  // Only then does the window need the room: without a camera it keeps its stored size.
  if (any)
    FForm.Panel1->setMinimumHeight(std::max(FForm.Panel1->minimumHeight(), chkDisplayCamera->geometry().bottom() + 9));
}

void TCameraPanel::SetRobot(std::size_t robot) {
  FRobot = robot;
  FShownIndex = -1;
  lblCamera->clear();
  Show(chkDisplayCamera->isChecked());
}

void TCameraPanel::Show(bool shown) {
  const auto& robots = FForm.World().Robots();
  const bool hasCamera = FRobot < robots.size() && FirstCamera(robots[FRobot]) >= 0;
  lblCamera->setVisible(shown && hasCamera);
  FShownIndex = -1;
  if (lblCamera->isVisible()) FrameDone();
}

void TCameraPanel::FrameDone() {
  if (!lblCamera->isVisible()) return;
  const auto& robots = FForm.World().Robots();
  if (FRobot >= robots.size()) return;
  const int camera = FirstCamera(robots[FRobot]);
  if (camera < 0) return;
  const TSensorReading& reading = robots[FRobot].sensors->Reading(std::size_t(camera));
  if (reading.index == FShownIndex || reading.image.empty()) return;
  FShownIndex = reading.index;
  const TSensorDescription& d = robots[FRobot].sensors->Descriptions()[std::size_t(camera)];
  // The reading's bytes are rows of RGB from the top, as QImage's RGB888 lays them out.
  const QImage picture(reading.image.data(), d.width, d.height, d.width * 3, QImage::Format_RGB888);
  QPixmap shown = QPixmap::fromImage(picture);  // a copy: the reading's buffer is refilled
  if (shown.width() > kMostWidth) shown = shown.scaledToWidth(kMostWidth, Qt::SmoothTransformation);
  lblCamera->setPixmap(shown);
  lblCamera->resize(shown.width() + 2, shown.height() + 2);
  const QWidget* view = FForm.GLSceneViewerEx1;
  lblCamera->move(view->width() - lblCamera->width() - 8, 8);
}
