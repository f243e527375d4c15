// The program: one window over the test world, until it is closed.
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QFileInfo>
#include <QMessageBox>

#include "DisplayCheck.h"
#include "RunControl.h"
#include "TerminationSignals.h"
#include "VorlixApplication.h"
#include "WindowTools.h"
#include "base/Errors.h"
#include "cli/CommandLine.h"
#include "fVorlix.h"
#include "viewer/GLSceneBuffer.h"
#include "world/DriveScript.h"
#include "world/RobotDescription.h"
#include "world/UrdfRobotFile.h"
#include "world/WorldModel.h"
#ifdef VORLIX_PYTHON_CONTROLLERS
#include "EmbeddedPython.h"
#endif

namespace {

// What the command line asks of the window, beyond Qt's own options (-platform, -style, ...).
struct TVorlixOptions {
  std::string record;                     // the file to record the drive into, or empty
  std::string video;                      // the video of the view to record, or empty
  std::string replay;                     // the drive script to play, or empty
  std::string controller;                 // the Python controller to drive with, or empty
  std::string robot;                      // the robot file, or empty for the world's first robot
  std::string world;                      // the world file, or empty for the built-in world
  double speed = 5;                       // simulated seconds per real second, one of TRunControl::kSpeeds
  std::vector<std::string> packagePaths;  // --package-path as given: folders, or DIR:DIR lists
};

// Whether Qt's own options may still be in argv: the application takes them out when it is made.
enum class TQtOptions { kMayBeLeft, kTakenOut };

// Parsed twice: before the application opens the display, to answer --help and --version and to
// report a malformed option of ours, passing over words that may be Qt's; then, once the
// application has taken Qt's options out, to refuse whatever is left. Returns -1 when the program
// goes on, else the status to exit with.
int ParseOptions(int argc, char** argv, TVorlixOptions& options, TQtOptions qt) {
  CLI::App app("An interactive test bench for a two-wheeled, differentially driven robot.", "vorlix");
  vorlix::cli::SetUp(app);
  app.add_option("--record", options.record,
                 "Record the drive (every frame's time, the keys held, every \"Reset world\") into FILE, which "
                 "vorlix-sim run replays exactly")
      ->type_name("FILE");
  app.add_option("--record-video", options.video,
                 "Record the 3D view as shown into the H.264 MP4 FILE (through Debian's ffmpeg): a frame each 1/6 s "
                 "of simulated time, 30 frames a second at x5, finished when the window closes")
      ->type_name("FILE.mp4");
  app.add_option("--replay", options.replay,
                 "Play the drive script or recording FILE with its own frame times; the keyboard drives again at "
                 "its end")
      ->type_name("FILE");
  app.add_option("--controller", options.controller,
                 "Drive the first robot with the Python file FILE.py's control(state) -> (left, right), called "
                 "every frame, instead of the world file's; a held driving key overrides it")
      ->type_name("FILE.py");
  app.add_option("--robot", options.robot,
                 "Build the robot of the robot file FILE (JSON: characteristics and hull mesh; or URDF: FILE.urdf) "
                 "as the first robot instead of the world's")
      ->type_name("FILE");
  app.add_option("--package-path", options.packagePaths,
                 "Folders where a URDF robot's package:// and relative meshes are looked for after the URDF's own "
                 "folder (repeatable, or DIR:DIR)")
      ->type_name("DIR")
      ->allow_extra_args(false);
  app.add_option("--world", options.world,
                 "Open the world file FILE (JSON: the scene, its bodies and the robots that start in it) instead of "
                 "the built-in world")
      ->type_name("FILE");
  app.add_option("--speed", options.speed,
                 "Run the world at FACTOR simulated seconds per real second: 0.25, 0.5, 1, 2, 5 (default) or 10")
      ->type_name("FACTOR")
      ->check([](const std::string& text) {
        double speed = 0;
        return CLI::detail::lexical_cast(text, speed) && TRunControl::IsOffered(speed)
                   ? std::string()
                   : "FACTOR is one of 0.25, 0.5, 1, 2, 5, 10";
      });
  app.footer("Qt's own options (-platform NAME, -style NAME, ...) are taken as well.");
  app.allow_extras(qt == TQtOptions::kMayBeLeft);
  return vorlix::cli::Parse(app, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  TVorlixOptions options;
  if (const int status = ParseOptions(argc, argv, options, TQtOptions::kMayBeLeft); status >= 0) return status;
  if (const std::string missing = MissingDisplay(argc, argv); !missing.empty()) {
    std::cerr << "vorlix: no display (" << missing << ")\n";
    return vorlix::cli::kFailed;
  }
  // The OpenGL context format must be known before the application opens the display.
  TGLSceneBuffer::SetDefaultSurfaceFormat(aa4x);
  TVorlixApplication application(argc, argv);
  if (const int status = ParseOptions(argc, argv, options, TQtOptions::kTakenOut); status >= 0) return status;
  {
    std::vector<std::string> paths;
    for (const std::string& list : options.packagePaths)
      for (std::string& path : SplitPackagePaths(list)) paths.push_back(std::move(path));
    SetRobotPackagePaths(std::move(paths));
  }
#ifdef VORLIX_PYTHON_CONTROLLERS
  // Outlives the window, which holds the controller.
  TEmbeddedPython python;
#endif
  try {
    std::unique_ptr<TVorlixMainfForm> window;
    // A file that cannot be read or written is said before the window opens.
    try {
      window = std::make_unique<TVorlixMainfForm>(nullptr, options.world);
    } catch (const std::exception& e) {
      std::cerr << "vorlix: " << e.what() << '\n';
      return vorlix::cli::kFailed;
    }
    TVorlixMainfForm& form = *window;
    // Before the recording starts: from then on a SIGTERM or a Ctrl-C renames it as a close does.
    // The form owns it.
    auto* termination = new TTerminationSignals(form);
    form.Tools().SetSpeed(options.speed);
    try {
      if (!options.robot.empty()) form.SetRobotDescription(LoadRobotDescription(options.robot));
      if (!options.replay.empty()) {
        const TDriveScript recording = ReadDrive(options.replay);
        if (const std::string note = PhysicsVersionNote(recording); !note.empty())
          std::cerr << "vorlix: " << note << '\n';
        form.DriveSession().StartReplay(recording.events,
                                        QFileInfo(QString::fromStdString(options.replay)).fileName().toStdString());
      }
      const std::vector<TRobotModel>& robots = form.WorldModel().robots;
      for (size_t robot = 0; robot < robots.size(); ++robot) {
        const std::string& path =
            robot == 0 && !options.controller.empty() ? options.controller : robots[robot].controllerPath;
        if (path.empty()) continue;
#ifdef VORLIX_PYTHON_CONTROLLERS
        form.DriveSession().SetController(robot, python.LoadController(path));
#else
        throw vorlix::Exception(path + ": this build has no Python controllers (it was built without Python)");
#endif
      }
      if (!options.record.empty())
        form.DriveSession().StartRecording(
            options.record, options.world.empty() ? "" : std::filesystem::absolute(options.world).string());
    } catch (const std::exception& e) {
      std::cerr << "vorlix: " << e.what() << '\n';
      return vorlix::cli::kFailed;
    }
    if (!options.video.empty()) form.StartVideo(options.video);
    form.show();
    termination->WindowShown();
    const int status = application.exec();
    // Both are finished whatever the other does.
    int finished = status;
    try {
      form.DriveSession().FinishRecording();
    } catch (const std::exception& e) {
      std::cerr << "vorlix: " << e.what() << '\n';
      finished = vorlix::cli::kFailed;
    }
    try {
      form.FinishVideo();
    } catch (const std::exception& e) {
      std::cerr << "vorlix: " << e.what() << '\n';
      finished = vorlix::cli::kFailed;
    }
    return finished;
  } catch (const std::exception& e) {
    // Only a window that cannot be built gets here; handlers report their own errors and go on.
    QMessageBox::critical(nullptr, application.applicationName(), QString::fromUtf8(e.what()));
    return 1;
  }
}
