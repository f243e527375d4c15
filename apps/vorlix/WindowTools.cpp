#include "WindowTools.h"

#include <GL/gl.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QStatusBar>
#include <glm/glm.hpp>

#include "KeyDownFilter.h"
#include "LiveCharts.h"
#include "fVorlix.h"
#include "render/GroundGrid.h"

namespace {

// How long the status line keeps a picture's message, in milliseconds of real time.
constexpr qint64 kNoteMs = 6000;
// Below the panel's lowest control, as above its first.
constexpr int kPanelMargin = 12;

// The key acts through the application's key filter, wherever the driving keys act (a window
// shortcut would need the window to be the active one).
QAction* AddKeyAction(TVorlixMainfForm& form, const QString& text, Qt::Key key) {
  auto* action = new QAction(text, &form);
  form.KeyDownFilter().AddCommandKey(key, *action, form);
  return action;
}

}  // namespace

TWindowTools::TWindowTools(TVorlixMainfForm& form) : QObject(&form), FForm(form) {
  cbSpeed = new QComboBox(form.StatusBar1);
  cbSpeed->setObjectName(QStringLiteral("cbSpeed"));
  for (const double speed : TRunControl::kSpeeds) cbSpeed->addItem(QStringLiteral("x") + SpeedFactorText(speed), speed);
  cbSpeed->setToolTip(QStringLiteral("simulated seconds per second of real time"));
  // A click chooses; the keyboard stays with the driving keys and Space.
  cbSpeed->setFocusPolicy(Qt::NoFocus);
  cbSpeed->setMaximumHeight(form.StatusBar1->maximumHeight());
  form.StatusBar1->addPermanentWidget(cbSpeed);
  SetSpeed(FRun.Speed());
  connect(cbSpeed, &QComboBox::currentIndexChanged, this,
          [this](int index) { FRun.SetSpeed(cbSpeed->itemData(index).toDouble()); });

  // Below "display sensors", as the stored geometries of the boxes above it have them.
  const QRect sensors = form.chkDisplaySensors->geometry();
  chkGroundGrid = new QCheckBox(QStringLiteral("ground grid"), form.Panel1);
  chkGroundGrid->setObjectName(QStringLiteral("chkGroundGrid"));
  chkGroundGrid->setGeometry(sensors.translated(0, 24));
  chkLiveCharts = new QCheckBox(QStringLiteral("live charts"), form.Panel1);
  chkLiveCharts->setObjectName(QStringLiteral("chkLiveCharts"));
  chkLiveCharts->setGeometry(sensors.translated(0, 48));
  connect(chkGroundGrid, &QCheckBox::toggled, form.GLSceneViewerEx1, &TGLSceneViewer::Invalidate);
  // Under the robot's see-through hull: drawn before it, blended over by it.
  connect(form.GLSceneViewerEx1, &TGLSceneViewer::BeforeBlended, this, &TWindowTools::DrawGroundGrid);
  // As wide as the panel's other lists, under the box that shows the charts.
  cbChartSensor = new QComboBox(form.Panel1);
  cbChartSensor->setObjectName(QStringLiteral("cbChartSensor"));
  cbChartSensor->setGeometry(QRect(form.cbDrivenRobot->x(), chkLiveCharts->geometry().bottom() + 7,
                                   form.cbDrivenRobot->width(), form.cbDrivenRobot->height()));
  cbChartSensor->setToolTip(QStringLiteral("the sensor value the live charts show"));
  cbChartSensor->addItem(QStringLiteral("none"));
  // It takes no focus, and a letter that reaches it or its open list anyway drives, not searches.
  cbChartSensor->setFocusPolicy(Qt::NoFocus);
  auto* guard = new TDrivingKeyGuard(cbChartSensor);
  cbChartSensor->installEventFilter(guard);
  cbChartSensor->view()->installEventFilter(guard);
  connect(cbChartSensor, &QComboBox::currentIndexChanged, this, &TWindowTools::ChartSensor);

  // Under the view, in the view's column: the panel beside keeps its full height, so the charts
  // never cover its controls (as a panel docked along the window's bottom edge did).
  liveCharts = new TLiveCharts(form.ViewArea);
  liveCharts->setObjectName(QStringLiteral("liveCharts"));
  form.ViewLayout->addWidget(liveCharts);
  liveCharts->hide();
  connect(chkLiveCharts, &QCheckBox::toggled, liveCharts, &QWidget::setVisible);
  connect(chkLiveCharts, &QCheckBox::toggled, this, &TWindowTools::ShowSensorChoice);
  // The window never gets so low that the panel cuts its lowest control, the sensor choice
  // included (hidden until the charts show).
  form.Panel1->setMinimumHeight(form.Panel1->childrenRect().bottom() + 1 + kPanelMargin);
  cbChartSensor->hide();

  actPause = AddKeyAction(form, QStringLiteral("Pause"), Qt::Key_Space);
  actPause->setCheckable(true);
  // A held Space pauses once, a held F12 takes one picture; a held period key steps on.
  actPause->setAutoRepeat(false);
  connect(actPause, &QAction::toggled, this, [this](bool paused) { FRun.SetPaused(paused); });
  actStep = AddKeyAction(form, QStringLiteral("Step one frame"), Qt::Key_Period);
  connect(actStep, &QAction::triggered, this, [this] { FRun.Step(); });
  actPicture = AddKeyAction(form, QStringLiteral("Picture of the view"), Qt::Key_F12);
  actPicture->setAutoRepeat(false);
  connect(actPicture, &QAction::triggered, this, [this] { SavePicture(); });
}

void TWindowTools::SetSpeed(double speed) {
  const int index = cbSpeed->findData(speed);
  if (index >= 0) cbSpeed->setCurrentIndex(index);
  FRun.SetSpeed(speed);
}

void TWindowTools::SetPaused(bool paused) { actPause->setChecked(paused); }

void TWindowTools::FrameDone(double deltaTime, double simulated) {
  FRun.Measure(deltaTime, simulated);
  if (simulated <= 0 || !FForm.World().RobotReady()) return;
  TMotionSample sample = SampleMotion(FForm.World());
  const std::vector<TWorldRobot>& robots = FForm.World().Robots();
  if (FCharted && FSensorRobot < robots.size() && robots[FSensorRobot].sensors)
    sample.sensor = SensorChartValue(robots[FSensorRobot].sensors->Reading(FCharted->sensor), FCharted->value);
  liveCharts->History().Add(sample);
  if (liveCharts->isVisible()) liveCharts->update();
}

QString TWindowTools::StatusText() const {
  QString text = QStringLiteral("   ") +
                 (FRun.Paused() ? QStringLiteral("Paused") : SpeedText(FRun.MeasuredSpeed(), FRun.Speed()));
  if (!FNote.isEmpty() && FNoteAge.elapsed() < kNoteMs) text += QStringLiteral("   ") + FNote;
  return text;
}

void TWindowTools::DrawGroundGrid() {
  if (!chkGroundGrid->isChecked()) return;
  const glm::vec3 eye(glm::inverse(FForm.GLCamera1->ViewMatrix())[3]);
  // The lines blend into the colours only: the picture's alpha stays 1, as the blended objects
  // keep it, so the view stays opaque where a desktop would show the window's alpha.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  ::DrawGroundGrid(eye);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

TPictureResult TWindowTools::SavePicture() {
  TPictureResult result = SaveViewPicture(FForm.GLSceneViewerEx1->GrabFramebuffer(), QDir(QStringLiteral(".")),
                                          QDateTime::currentDateTime());
  FNote = result.message;
  FNoteAge.start();
  // At once, also while no frame comes (a stopped clock).
  FForm.StatusBar1->showMessage(FForm.StatusBar1->currentMessage() + QStringLiteral("   ") + FNote);
  return result;
}

void TWindowTools::ListSensors(size_t robot) {
  const std::vector<TWorldRobot>& robots = FForm.World().Robots();
  FSensorRobot = robot;
  FCharted = nullptr;
  FSensorValues.clear();
  if (robot < robots.size() && robots[robot].sensors)
    FSensorValues = ChartableSensorValues(robots[robot].sensors->Descriptions());
  {
    const QSignalBlocker quiet(cbChartSensor);
    while (cbChartSensor->count() > 1) cbChartSensor->removeItem(1);
    for (const TChartedSensor& value : FSensorValues) cbChartSensor->addItem(QString::fromStdString(value.label));
    cbChartSensor->setCurrentIndex(0);
  }
  ChartSensor(0);
  ShowSensorChoice();
}

void TWindowTools::ChartSensor(int choice) {
  FCharted = choice >= 1 && size_t(choice) <= FSensorValues.size() ? &FSensorValues[size_t(choice - 1)] : nullptr;
  liveCharts->History().ForgetSensor();
  liveCharts->SetSensorTitle(FCharted ? QString::fromStdString(FCharted->label) : QString());
}

void TWindowTools::ShowSensorChoice() {
  cbChartSensor->setVisible(chkLiveCharts->isChecked() && !FSensorValues.empty());
}
