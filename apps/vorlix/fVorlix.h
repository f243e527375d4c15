#pragma once
// The main window: a 3D view of the test world beside a side panel and a status line. The layout
// is the stored form fVorlix.ui, the static 3D scene the stored description fVorlix.scene.json;
// the world itself (bodies, robot, driving, physics clock) is TTestWorld.
#include <memory>
#include <string>

#include <QMainWindow>

#include "ViewVideo.h"
#include "ui_fVorlix.h"
#include "viewer/GLCadencer.h"
#include "world/DriveSession.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

class TCameraPanel;
class TCameraSampler;
class TGLDummyCube;
class TKeyDownFilter;
class TWindowTools;

// The controls of the layout (Panel1, GLSceneViewerEx1, chkDisplayColliders, chkDisplaySensors, Button1, StatusBar1,
// ...) are public members under their stored names, as are the stored scene's components.
class TVorlixMainfForm : public QMainWindow, public Ui::VorlixMainfForm {
  Q_OBJECT

 public:
  // Creates every component from the stored layout and the world's scene (worldPath: a world
  // file; empty: the built-in world), then runs FormCreate. Throws vorlix::Exception when the
  // world file cannot be read.
  explicit TVorlixMainfForm(QWidget* parent = nullptr, const std::string& worldPath = {});
  // Runs FormDestroy.
  ~TVorlixMainfForm() override;

  // The world's scene, its view's camera and its material library; the world model owns them.
  TGLScene* GLScene = nullptr;
  TGLCamera* GLCamera1 = nullptr;
  TGLMaterialLibrary* GLMaterialLibrary = nullptr;
  // The frame clock; the window owns it.
  TGLCadencer* GLCadencer1 = nullptr;

  // The world, from FormCreate to FormDestroy.
  TTestWorld& World() { return *FWorld; }
  // What the world was built from: its file's scene, bodies, robots and controllers.
  const TWorldModel& WorldModel() const { return FWorldModel; }
  // Recording and replaying the drive, from FormCreate to FormDestroy.
  TDriveSession& DriveSession() { return *FDriveSession; }
  const TKeyDownFilter& KeyDownFilter() const { return *FKeyDownFilter; }
  TKeyDownFilter& KeyDownFilter() { return *FKeyDownFilter; }
  // Makes the keys drive the world's robot of that index from the next frame on, selects it in
  // the "Driven robot" control and turns the camera to its hull. Before the window is shown, the
  // choice is taken up when the robots are built. Nothing for an index the world has not.
  void SetDrivenRobot(size_t robot);
  // The first robot to build when the window is shown, instead of the world's (before that). A
  // robot file's name goes into the window's title.
  void SetRobotDescription(const TRobotDescription& description);
  // Where the stock robots' hull is looked for when the current folder has none: the program's
  // own folder unless set (before the window is shown).
  void SetProgramFolder(const std::string& folder) { FProgramFolder = folder; }
  // Records the view into a video at path from the next frame on (see ViewVideo.h); FinishVideo
  // ends it, throwing what failed. Video() is null without one.
  void StartVideo(const std::string& path);
  void FinishVideo();
  const TViewVideo* Video() const { return FVideo.get(); }
  // Pause, speed, picture, grid and charts; the window owns them.
  TWindowTools& Tools() { return *FTools; }
  // "display camera" and its picture; the window owns them.
  TCameraPanel& CameraPanel() { return *FCameraPanel; }

 public slots:
  // The window's event handlers, bound by the stored layout and the constructor.
  void FormCreate();
  void FormShow();
  void FormDestroy();
  // seconds since the previous tick; newTime is not used.
  void GLCadencer1Progress(double deltaTime, double newTime);
  void Button1Click();
  // The collider overlay, while "display colliders" is checked, and the sensor overlay, while
  // "display sensors" is.
  void GLSceneViewerEx1PostRender();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateWorldBodies();
  void CreateRobot();
  void DrawColliders(void* segments);
  void ShowControllerFailure(const EControllerFailed& failure, const std::vector<bool>& controlled);

  // Declared first so that it outlives everything that points into the scene.
  TWorldModel FWorldModel;
  // What draws the robots' cameras offscreen, made only for a world with one; the world borrows it.
  std::unique_ptr<TCameraSampler> FCameraSampler;
  std::unique_ptr<TTestWorld> FWorld;
  std::unique_ptr<TDriveSession> FDriveSession;
  TKeyDownFilter* FKeyDownFilter = nullptr;
  TWindowTools* FTools = nullptr;
  std::unique_ptr<TViewVideo> FVideo;
  TCameraPanel* FCameraPanel = nullptr;
  bool FShown = false;
  std::string FProgramFolder;
};
