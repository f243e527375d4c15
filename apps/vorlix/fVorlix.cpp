#include "fVorlix.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QOpenGLContext>
#include <QShowEvent>
#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "CameraPanel.h"
#include "ColliderOverlay.h"
#include "ControllerStatus.h"
#include "DeltaTimeText.h"
#include "DesktopPlacement.h"
#include "IndicatorTrackBar.h"
#include "KeyDownFilter.h"
#include "SensorOverlay.h"
#include "WindowTools.h"
#include "cli/StockFile.h"
#include "offscreen/OffscreenCameraSampler.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/Bench.h"

namespace {

// Every world's ground is a slab whose top is y = 0. The eye stays this far above it: four times the
// camera's near plane (0.5), so that the near plane never cuts into the ground either.
constexpr float kLowestEyeHeight = 2.0f;

// "   replaying NAME: 1.25 of 4.00 s", in seconds of the replay's real time.
QString ReplayText(const TDriveSession& session) {
  const QLocale locale;
  return QStringLiteral("   replaying %1: %2 of %3 s")
      .arg(QString::fromStdString(session.ReplayName()), locale.toString(session.Replay()->Time(), 'f', 2),
           locale.toString(session.Replay()->Duration(), 'f', 2));
}

// The offscreen sampler, with the window's own OpenGL context let go first: a thread holds one
// context at a time, and EGL refuses its own while the view's GLX context is current
// (EGL_BAD_ACCESS). The view makes its context current again itself before it draws.
class TWindowCameraSampler : public TCameraSampler {
 public:
  explicit TWindowCameraSampler(std::unique_ptr<TCameraSampler> sampler) : FSampler(std::move(sampler)) {}
  void Capture(const TCameraShot& shot, std::vector<std::uint8_t>& rgb, std::vector<float>& depth) override {
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
    FSampler->Capture(shot, rgb, depth);
  }

 private:
  std::unique_ptr<TCameraSampler> FSampler;
};

}  // namespace

TVorlixMainfForm::TVorlixMainfForm(QWidget* parent, const std::string& worldPath)
    : QMainWindow(parent), FWorldModel(LoadWorldModel(worldPath)), FProgramFolder(vorlix::cli::ProgramFolder()) {
  // The layout's font is a Windows one; fonts with its widths keep the captions inside their
  // stored sizes where it is missing (the common wider default would cut "display colliders").
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                              QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
  setupUi(this);
  // Labels size themselves to their text, whatever font the desktop substitutes.
  for (QLabel* label : Panel1->findChildren<QLabel*>()) label->adjustSize();
  PlaceOnDesktop(*this, property("startPosition").toPoint());
  CapWindowSize(*this);
  for (QSlider* bar : {tbLeftWheelRealTorque, tbRightWheelrealTorque, tbSpeedLeft, tbSpeedRight}) ShowAsIndicator(*bar);

  TStoredScene& stored = *FWorldModel.scene;
  GLScene = &stored.Scene();
  GLCamera1 = stored.ViewerCamera();
  GLCamera1->SetLowestEyeHeight(kLowestEyeHeight);
  GLMaterialLibrary = &stored.MaterialLibrary();
  GLSceneViewerEx1->SetScene(GLScene);
  GLSceneViewerEx1->SetCamera(GLCamera1);
  if (!FWorldModel.sourceName.empty())
    setWindowTitle(windowTitle() + QStringLiteral(" - ") +
                   QFileInfo(QString::fromStdString(FWorldModel.sourceName)).fileName());

  GLCadencer1 = new TGLCadencer(this);
  GLCadencer1->SetOnProgress([this](double deltaTime, double newTime) { GLCadencer1Progress(deltaTime, newTime); });

  // Application-wide, so that the keys drive the robot whichever control has the focus.
  FKeyDownFilter = new TKeyDownFilter(this);
  qApp->installEventFilter(FKeyDownFilter);
  FTools = new TWindowTools(*this);
  FCameraPanel = new TCameraPanel(*this);

  // The view draws when something changes; the overlays are drawn over it.
  connect(chkDisplayColliders, &QCheckBox::toggled, GLSceneViewerEx1, &TGLSceneViewer::Invalidate);
  connect(chkDisplaySensors, &QCheckBox::toggled, GLSceneViewerEx1, &TGLSceneViewer::Invalidate);

  // The robots by name; a world of one robot has nothing to choose.
  for (const TRobotModel& robot : FWorldModel.robots) cbDrivenRobot->addItem(QString::fromStdString(robot.name));
  const bool severalRobots = FWorldModel.robots.size() > 1;
  Label9->setVisible(severalRobots);
  cbDrivenRobot->setVisible(severalRobots);
  // It takes no focus, and a letter that reaches it or its open list anyway drives, not searches.
  auto* guard = new TDrivingKeyGuard(cbDrivenRobot);
  cbDrivenRobot->installEventFilter(guard);
  cbDrivenRobot->view()->installEventFilter(guard);
  connect(cbDrivenRobot, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) SetDrivenRobot(size_t(index));
  });

  FormCreate();
}

TVorlixMainfForm::~TVorlixMainfForm() {
  qApp->removeEventFilter(FKeyDownFilter);
  GLCadencer1->SetEnabled(false);
  FormDestroy();
  // The view outlives this object's members; it must not reach into the freed scene.
  GLSceneViewerEx1->SetCamera(nullptr);
  GLSceneViewerEx1->SetScene(nullptr);
}

void TVorlixMainfForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShown) return;
  FShown = true;
  FormShow();
}

void TVorlixMainfForm::FormCreate() {
  FWorld = std::make_unique<TTestWorld>();
  FDriveSession = std::make_unique<TDriveSession>(*FWorld);
}

void TVorlixMainfForm::FormShow() {
  CreateWorldBodies();
  CreateRobot();
  FCameraPanel->RobotsBuilt();
  SetDrivenRobot(size_t(std::max(0, cbDrivenRobot->currentIndex())));
  GLSceneViewerEx1->setFocus();
}

void TVorlixMainfForm::FormDestroy() {
  // The camera must not point at the robot's hull once the robot has freed it.
  GLCamera1->SetTargetObject(nullptr);
  FDriveSession.reset();
  FWorld.reset();
}

void TVorlixMainfForm::CreateWorldBodies() { FWorld->CreateWorldBodies(FWorldModel); }

void TVorlixMainfForm::CreateRobot() {
  // A stock robot (one without a robot file) has the stock hull, which lies in the current folder or
  // beside the program; found in neither, the message says where it was looked for.
  std::optional<vorlix::cli::TStockFile> hull;
  for (TRobotModel& robot : FWorldModel.robots) {
    if (!robot.description.sourceName.empty()) continue;
    if (!hull) hull = vorlix::cli::FindStockFile(robot.description.hullFile, FProgramFolder);
    if (robot.description.hullFile == hull->name) robot.description.hullFile = hull->path;
  }
  // An offscreen context only for a world with a camera; without one the window runs on, its
  // cameras reading empty pictures.
  if (HasCamera(FWorldModel) && !FCameraSampler) {
    try {
      if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
      FCameraSampler = std::make_unique<TWindowCameraSampler>(MakeOffscreenCameraSampler(GLScene->Objects()));
    } catch (const vorlix::Exception& e) {
      std::cerr << "vorlix: the robots' cameras cannot be drawn: " << e.what() << '\n';
    }
  }
  FWorld->SetCameraSampler(FCameraSampler.get());
  try {
    FWorld->CreateRobots(FWorldModel, *GLScene);
  } catch (const vorlix::EFileError& e) {
    if (hull && hull->IsMissing(e)) throw vorlix::EFileError(hull->notFound, e.Path());
    throw;
  }
}

void TVorlixMainfForm::SetRobotDescription(const TRobotDescription& description) {
  FWorldModel.robots.front().description = description;
  if (description.sourceName.empty()) return;
  setWindowTitle(windowTitle() + QStringLiteral(" - ") +
                 QFileInfo(QString::fromStdString(description.sourceName)).fileName());
}

void TVorlixMainfForm::SetDrivenRobot(size_t robot) {
  if (robot >= FWorldModel.robots.size()) return;
  if (cbDrivenRobot->currentIndex() != int(robot)) cbDrivenRobot->setCurrentIndex(int(robot));
  FDriveSession->SetDrivenRobot(robot);
  const std::vector<TWorldRobot>& robots = FWorld->Robots();
  if (robot < robots.size() && robots[robot].robot) GLCamera1->SetTargetObject(robots[robot].robot->VisualObject());
  FTools->ListSensors(robot);
  FCameraPanel->SetRobot(robot);
  GLSceneViewerEx1->Invalidate();
}

void TVorlixMainfForm::GLCadencer1Progress(double deltaTime, double) {
  // While a replay plays, its frames drive instead of the clock and the keyboard. A paused world
  // gets no frame at all, so that a recording holds none of the pause.
  const bool replaying = FDriveSession->Replaying();
  const double before = FWorld->SimulatedTime();
  const std::optional<double> frame = FTools->Run().FrameTime(deltaTime);
  if (frame) {
    std::vector<bool> controlled(FWorld->Robots().size());
    for (size_t robot = 0; robot < controlled.size(); ++robot)
      controlled[robot] = FDriveSession->Controller(robot) != nullptr;
    try {
      FDriveSession->Frame(*frame, FKeyDownFilter->Keys());
    } catch (const EControllerFailed& e) {
      ShowControllerFailure(e, controlled);
    }
  }
  FTools->FrameDone(deltaTime, FWorld->SimulatedTime() - before);
  if (frame) FCameraPanel->FrameDone();
  StatusBar1->showMessage(DeltaTimeText(deltaTime) + FTools->StatusText() +
                          (replaying ? ReplayText(*FDriveSession) : QString()) +
                          ControllerText(*FDriveSession, *FWorld, replaying));
  if (replaying && !FDriveSession->Replaying())
    std::cerr << "vorlix: the replay of " << FDriveSession->ReplayName()
              << " has ended; its last row: " << FDriveSession->ReplayLastRow() << '\n';
  // The bodies moved their scene objects. A world standing still (paused, or a slowed clock
  // gathering ticks) leaves the picture as it is: what else changes it (the camera, the boxes,
  // Reset world, the window's size) asks for a new one itself.
  if (frame) GLSceneViewerEx1->Invalidate();
  if (frame && FVideo)
    FVideo->AfterFrame(FWorld->SimulatedTime(), [this] { return GLSceneViewerEx1->GrabFramebuffer(); });
}

void TVorlixMainfForm::StartVideo(const std::string& path) { FVideo = std::make_unique<TViewVideo>(path); }

void TVorlixMainfForm::FinishVideo() {
  if (FVideo) FVideo->Finish();
}

// The session drops a failed controller: the robot that had one before the frame and has none now.
void TVorlixMainfForm::ShowControllerFailure(const EControllerFailed& failure, const std::vector<bool>& controlled) {
  const std::vector<TWorldRobot>& robots = FWorld->Robots();
  if (robots.size() < 2) return ::ShowControllerFailure(this, failure);
  size_t failed = 0;
  for (size_t robot = 0; robot < controlled.size(); ++robot)
    if (controlled[robot] && !FDriveSession->Controller(robot)) failed = robot;
  ::ShowControllerFailure(this, failure, QString::fromStdString(robots[failed].name),
                          failed == FDriveSession->DrivenRobot());
}

void TVorlixMainfForm::Button1Click() {
  FDriveSession->Reset();
  GLSceneViewerEx1->Invalidate();
}

void TVorlixMainfForm::GLSceneViewerEx1PostRender() {
  if (chkDisplayColliders->isChecked()) DrawColliderOverlay([this](void* segments) { DrawColliders(segments); });
  // Over the outlines: a beam or bumper on a collider's face shows in its own colour.
  if (chkDisplaySensors->isChecked()) DrawSensorOverlay(*FWorld);
}

void TVorlixMainfForm::DrawColliders(void* segments) {
  NewtonWorldForEachBodyDo(FWorld->World(), DrawBodyCollision, segments);
}
