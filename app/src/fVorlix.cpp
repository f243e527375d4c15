#include "fVorlix.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QShowEvent>
#include <GL/gl.h>

#include "ColliderOverlay.h"
#include "DeltaTimeText.h"
#include "DesktopPlacement.h"
#include "KeyDownFilter.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

namespace {

constexpr char SStoredScene[] = ":/fVorlix.scene.json";

// The collider outlines lie on the very surfaces they outline, and a line's depth and its
// face's depth at a pixel are interpolated differently, so at equal depth about half of each
// outline would vanish into its own face. The overlay therefore draws with its depth range
// pulled this far toward the viewer: in window depth that is a few hundredths of a unit at the
// ball and about 1.5 units at the far edge of the ground, less than anything in the scene
// stands in front of another, so the outlines still hide behind the objects before them.
constexpr double COverlayDepthBias = 2e-5;

}  // namespace

TVorlixMainfForm::TVorlixMainfForm(QWidget* parent)
    : QMainWindow(parent), FStoredScene(LoadSceneDescription(SStoredScene)) {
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

void TVorlixMainfForm::FormCreate() { FWorld = std::make_unique<TTestWorld>(); }

void TVorlixMainfForm::FormShow() {
  CreateWorldBodies();
  CreateRobot();
  GLCamera1->SetTargetObject(FWorld->Robot()->VisualObject());
  GLSceneViewerEx1->setFocus();
}

void TVorlixMainfForm::FormDestroy() {
  // The camera must not point at the robot's hull once the robot has freed it.
  GLCamera1->SetTargetObject(nullptr);
  FWorld.reset();
}

void TVorlixMainfForm::CreateWorldBodies() { FWorld->CreateWorldBodies(*GLGround, *GLCylinder1, *GLSphere1); }

void TVorlixMainfForm::CreateRobot() { FWorld->CreateRobot(*GLScene); }

void TVorlixMainfForm::GLCadencer1Progress(double deltaTime, double) {
  StatusBar1->showMessage(DeltaTimeText(deltaTime));
  QElapsedTimer physics;
  physics.start();
  FWorld->Progress(deltaTime, FKeyDownFilter->Keys());
  FFrameTimings.PhysicsNs += physics.nsecsElapsed();
  ++FFrameTimings.Frames;
  // The bodies moved their scene objects.
  GLSceneViewerEx1->update();
}

void TVorlixMainfForm::Button1Click() {
  FWorld->ResetWorld();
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
  glPushAttrib(GL_VIEWPORT_BIT);  // the depth range
  glDepthRange(0.0, 1.0 - COverlayDepthBias);
  glBegin(GL_LINES);
  DrawColliders();
  glEnd();
  glPopAttrib();
  glPopAttrib();
  FFrameTimings.OverlayNs += overlay.nsecsElapsed();
  ++FFrameTimings.Overlays;
}

void TVorlixMainfForm::DrawColliders() { NewtonWorldForEachBodyDo(FWorld->World(), DrawBodyCollision); }
