#include "fVorlix.h"

#include <GL/gl.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QShowEvent>
#include <iostream>

#include "ColliderOverlay.h"
#include "DeltaTimeText.h"
#include "DesktopPlacement.h"
#include "KeyDownFilter.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

namespace {

// The collider outlines lie on the very surfaces they outline, where a line's depth and its
// face's depth are interpolated differently: at equal depth a quarter of the ball's outline sinks
// into the ball. The overlay is drawn with eye space scaled about the eye by this factor: each
// vertex keeps its pixel (the perspective division cancels the scale) and comes nearer by a fixed
// fraction of its distance, as a pixel's footprint grows with distance. On the start view with
// 4x multisampling, every outline on a surface facing the camera shows from 0.998 to 0.98, while
// outlines behind the ball, the wheels or the ground's top stay hidden; from about 0.95, lines
// behind the robot's thin parts show through.
constexpr float kOverlayPull = 0.995f;

}  // namespace

namespace {

// "   replaying NAME: 1.25 of 4.00 s", in seconds of the replay's real time.
QString ReplayText(const TDriveSession& session) {
  const QLocale locale;
  return QStringLiteral("   replaying %1: %2 of %3 s")
      .arg(QString::fromStdString(session.ReplayName()), locale.toString(session.Replay()->Time(), 'f', 2),
           locale.toString(session.Replay()->Duration(), 'f', 2));
}

}  // namespace

TVorlixMainfForm::TVorlixMainfForm(QWidget* parent) : QMainWindow(parent), FStoredScene(LoadStoredScene()) {
  // The layout's font is a Windows one; fonts with its widths keep the captions inside their
  // stored sizes where it is missing (the common wider default would cut "display colliders").
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                              QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
  setupUi(this);
  // Labels size themselves to their text, whatever font the desktop substitutes.
  for (QLabel* label : Panel1->findChildren<QLabel*>()) label->adjustSize();
  PlaceOnDesktop(*this, property("startPosition").toPoint());

  GLScene = &FStoredScene->Scene();
  GLCamera1 = &FStoredScene->Object<TGLCamera>("GLCamera1");
  GLWorldOrigin = &FStoredScene->Object<TGLDummyCube>("GLWorldOrigin");
  GLGround = &FStoredScene->Object<TGLCube>("GLGround");
  GLSphere1 = &FStoredScene->Object<TGLSphere>("GLSphere1");
  GLCylinder1 = &FStoredScene->Object<TGLCylinder>("GLCylinder1");
  GLMaterialLibrary = &FStoredScene->MaterialLibrary();
  GLSceneViewerEx1->SetScene(GLScene);
  GLSceneViewerEx1->SetCamera(FStoredScene->ViewerCamera());

  GLCadencer1 = new TGLCadencer(this);
  GLCadencer1->SetOnProgress([this](double deltaTime, double newTime) { GLCadencer1Progress(deltaTime, newTime); });

  // Application-wide, so that the keys drive the robot whichever control has the focus.
  FKeyDownFilter = new TKeyDownFilter(this);
  qApp->installEventFilter(FKeyDownFilter);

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
  GLCamera1->SetTargetObject(FWorld->Robot()->VisualObject());
  GLSceneViewerEx1->setFocus();
}

void TVorlixMainfForm::FormDestroy() {
  // The camera must not point at the robot's hull once the robot has freed it.
  GLCamera1->SetTargetObject(nullptr);
  FDriveSession.reset();
  FWorld.reset();
}

void TVorlixMainfForm::CreateWorldBodies() { FWorld->CreateWorldBodies(*GLGround, *GLCylinder1, *GLSphere1); }

void TVorlixMainfForm::CreateRobot() { FWorld->CreateRobot(*GLScene); }

void TVorlixMainfForm::GLCadencer1Progress(double deltaTime, double) {
  // While a replay plays, its frames drive instead of the clock and the keyboard.
  const bool replaying = FDriveSession->Replaying();
  StatusBar1->showMessage(DeltaTimeText(deltaTime) + (replaying ? ReplayText(*FDriveSession) : QString()));
  QElapsedTimer physics;
  physics.start();
  FDriveSession->Frame(deltaTime, FKeyDownFilter->Keys());
  if (replaying && !FDriveSession->Replaying())
    std::cerr << "vorlix: the replay of " << FDriveSession->ReplayName()
              << " has ended; its last row: " << FDriveSession->ReplayLastRow() << '\n';
  FFrameTimings.PhysicsNs += physics.nsecsElapsed();
  ++FFrameTimings.Frames;
  // The bodies moved their scene objects.
  GLSceneViewerEx1->update();
}

void TVorlixMainfForm::Button1Click() {
  FDriveSession->Reset();
  GLSceneViewerEx1->update();
}

void TVorlixMainfForm::GLSceneViewerEx1PostRender() {
  if (!chkDisplayColliders->isChecked()) return;
  QElapsedTimer overlay;
  overlay.start();
  glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
  glColor4fv(white);
  // The view left its view matrix in GL_MODELVIEW, the current matrix mode.
  GLfloat view[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, view);
  glPushMatrix();
  glLoadIdentity();
  glScalef(kOverlayPull, kOverlayPull, kOverlayPull);
  glMultMatrixf(view);
  glBegin(GL_LINES);
  DrawColliders();
  glEnd();
  glPopMatrix();
  glPopAttrib();
  FFrameTimings.OverlayNs += overlay.nsecsElapsed();
  ++FFrameTimings.Overlays;
}

void TVorlixMainfForm::DrawColliders() { NewtonWorldForEachBodyDo(FWorld->World(), DrawBodyCollision); }
