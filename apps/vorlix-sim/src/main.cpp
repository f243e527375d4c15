// vorlix-sim: the test bench without a window.
//   vorlix-sim mesh FILE...       one line of JSON per hull mesh file
//   vorlix-sim robot FILE...      one line of JSON per robot file (JSON or URDF): the robot built
//   vorlix-sim run [--frame SECONDS] [--duration SECONDS] [--mesh FILE | --robot FILE] [--scene FILE]
//                  [--controller FILE.py] [SCRIPT]
//                                 drives the bench from a script (or standard input) and/or a
//                                 Python controller, CSV out
//   vorlix-sim plot RUN.csv -o PICTURE   a run's CSV as a picture (PNG or SVG)
// Each command is a function that declares its options and one that does the work; an option is
// a line in the first and a field it fills.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "MeshReport.h"
#include "RobotReport.h"
#include "RunPicture.h"
#include "RunVideo.h"
#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "cli/CommandLine.h"
#include "cli/StockFile.h"
#ifdef VORLIX_OFFSCREEN_CAMERAS
#include "offscreen/OffscreenCameraSampler.h"
#endif
#include "plot/RunCsv.h"
#include "world/DriveController.h"
#include "world/DriveScript.h"
#include "world/HeadlessRun.h"
#include "world/UrdfRobotFile.h"
#include "world/WorldModel.h"
#ifdef VORLIX_PYTHON_CONTROLLERS
#include "EmbeddedPython.h"
#endif
#ifdef VORLIX_OFFSCREEN_PICTURES
#include "WorldPicture.h"
#else
// The window's view size, for --picture-size's default in the help.
constexpr int kViewPictureWidth = 530;
constexpr int kViewPictureHeight = 573;
#endif

namespace {

using vorlix::cli::kFailed;

constexpr char kStandardInput[] = "standard input";
constexpr char SNoFrameForPicture[] = "--picture-at {} s: the run has no frame at or after it (its last is at {} s)";
#ifndef VORLIX_OFFSCREEN_PICTURES
constexpr char SNoOffscreenPictures[] = "--picture: this vorlix-sim was built without the offscreen renderer";
#endif

struct TMeshCommand {
  std::vector<std::string> files;
};

CLI::App* AddMeshCommand(CLI::App& app, TMeshCommand& mesh) {
  CLI::App* command = app.add_subcommand(
      "mesh", "One line of JSON per file: its mesh objects, and the collision hull the robot would build from it");
  command->add_option("FILE", mesh.files, "Hull mesh files: .3ds, .stl, .obj, .ply, .gltf or .glb")->required();
  return command;
}

// Output that could not be written (a full disk, a closed pipe) is a failure, not a success.
bool OutputWritten() {
  if (std::cout.flush()) return true;
  std::cerr << "vorlix-sim: cannot write the output (" << std::strerror(errno) << ")\n";
  return false;
}

int Mesh(const TMeshCommand& mesh) {
  int status = 0;
  for (const std::string& file : mesh.files) {
    bool ok = false;
    std::cout << MeshReport(file, ok) << '\n';
    if (!ok) status = kFailed;
  }
  return OutputWritten() ? status : kFailed;
}

struct TRobotCommand {
  std::vector<std::string> files;
};

// Where a URDF's meshes are looked for besides its own folder: repeatable, or colon-separated.
void AddPackagePathOption(CLI::App& command) {
  command
      .add_option_function<std::vector<std::string>>(
          "--package-path",
          [](const std::vector<std::string>& lists) {
            std::vector<std::string> paths = RobotPackagePaths();
            for (const std::string& list : lists)
              for (std::string& path : SplitPackagePaths(list)) paths.push_back(std::move(path));
            SetRobotPackagePaths(std::move(paths));
          },
          "Folders where a URDF robot's package:// and relative meshes are looked for after the URDF's own folder "
          "(repeatable, or DIR:DIR)")
      ->type_name("DIR")
      ->allow_extra_args(false);
}

CLI::App* AddRobotCommand(CLI::App& app, TRobotCommand& robot) {
  CLI::App* command = app.add_subcommand(
      "robot",
      "One line of JSON per robot file (JSON or URDF): its wheels, casters, hull, masses, centre of mass and what a "
      "URDF's reader guessed");
  command->add_option("FILE", robot.files, "Robot files: .json or .urdf")->required();
  AddPackagePathOption(*command);
  return command;
}

int Robot(const TRobotCommand& robot) {
  int status = 0;
  for (const std::string& file : robot.files) {
    bool ok = false;
    std::cout << RobotReport(file, ok) << '\n';
    if (!ok) status = kFailed;
  }
  return OutputWritten() ? status : kFailed;
}

struct TRunCommand {
  THeadlessRun run;
  double frame = kDefaultFrame;
  double duration = -1;
  std::string script;   // empty or "-": standard input
  std::string plot;     // a picture of the run to draw as well, or empty
  std::string sensors;  // the sensor log to write, or empty
  std::string picture;  // a PNG of the world to write, or empty
  double pictureAt = 0;
  int pictureWidth = kViewPictureWidth, pictureHeight = kViewPictureHeight;
  const CLI::Option* pictureAtOption = nullptr;
  TVideoRequest video;  // path empty: no video
  std::uint64_t seed = 0;
  const CLI::Option* seedOption = nullptr;
  const CLI::Option* frameOption = nullptr;
  const CLI::Option* durationOption = nullptr;
  const CLI::Option* meshOption = nullptr;
};

// A check of an option's text by a parser that throws what is wrong with it.
template <class TParse>
CLI::Validator ParsedBy(TParse parse, const std::string& typeName) {
  return CLI::Validator(
      [parse](const std::string& text) {
        try {
          parse(text);
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
        return std::string();
      },
      "", typeName);
}

// A picture's path must say PNG or SVG; said before the run, not after it.
CLI::Validator PicturePath() {
  return CLI::Validator(
      [](const std::string& path) {
        try {
          CheckPlotPath(path);
        } catch (const std::exception& e) {
          return std::string(e.what());
        }
        return std::string();
      },
      "", "PICTURE");
}

// A picture of the world is a PNG.
CLI::Validator PngPath() {
  return CLI::Validator(
      [](const std::string& path) {
        const std::size_t dot = path.rfind('.');
        std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return extension == "png" ? std::string() : "the picture must be a .png file: " + path;
      },
      "", "PICTURE.png");
}

// The most pixels a side of the world's picture may have: Mesa's largest renderbuffer.
constexpr int kLargestPictureSide = 16384;

// "WxH", each side from 1 to kLargestPictureSide.
void AddPictureSizeOption(CLI::App& command, TRunCommand& run) {
  auto store = [&run](const std::string& text) {
    int width = 0, height = 0;
    char x = 0;
    std::istringstream in(text);
    const bool read = static_cast<bool>(in >> width >> x >> height) && x == 'x' && in.peek() == EOF;
    if (!read || width < 1 || height < 1 || width > kLargestPictureSide || height > kLargestPictureSide ||
        !std::isdigit(static_cast<unsigned char>(text.front())))
      throw CLI::ValidationError("--picture-size", "needs WIDTHxHEIGHT in pixels, each from 1 to " +
                                                       std::to_string(kLargestPictureSide) + ", not \"" + text + "\"");
    run.pictureWidth = width;
    run.pictureHeight = height;
  };
  command
      .add_option_function<std::string>("--picture-size", store,
                                        "The picture's size in pixels (default " + std::to_string(kViewPictureWidth) +
                                            "x" + std::to_string(kViewPictureHeight) + ", the window's view)")
      ->type_name("WxH");
}

CLI::App* AddRunCommand(CLI::App& app, TRunCommand& run) {
  CLI::App* command = app.add_subcommand(
      "run", "Drives the bench from a script of lines \"SECONDS KEYS\" or \"SECONDS reset\"; one CSV row per frame");
  run.frameOption = vorlix::cli::AddSecondsOption(*command, "--frame", run.frame,
                                                  "Real time between frames (default 1/60; not for a recording)");
  run.durationOption =
      vorlix::cli::AddSecondsOption(*command, "--duration", run.duration,
                                    "Real time to run (default: the last event's time plus 1; not for a recording)");
  command->add_option("--plot", run.plot, "Draw the run as well, into a PNG or SVG file")->check(PicturePath());
  CLI::Option* picture =
      command
          ->add_option("--picture", run.picture,
                       "Write a PNG of the world as the window's view shows it (its camera aimed at the first robot) "
                       "at the run's end, or at --picture-at; needs no display")
          ->check(PngPath());
  run.pictureAtOption = vorlix::cli::AddSecondsOption(
                            *command, "--picture-at", run.pictureAt,
                            "The picture shows the first frame whose row's time is at or after this (default: the end)",
                            vorlix::cli::TSecondsFloor::kZeroOrMore)
                            ->needs(picture);
  AddPictureSizeOption(*command, run);
  CLI::Option* mesh =
      command
          ->add_option("--mesh", run.run.world.meshPath,
                       "The stock robot's hull mesh, in any format that mesh reads (default: in the current folder, "
                       "else beside vorlix-sim)")
          ->type_name("FILE")
          ->capture_default_str();
  run.meshOption = mesh;
  command
      ->add_option("--robot", run.run.world.robotPath,
                   "A robot file (JSON, or URDF: FILE.urdf): its characteristics and hull, for the first robot")
      ->type_name("FILE")
      ->excludes(mesh);
  AddPackagePathOption(*command);
  command->add_flag("--long-run", run.run.longRun,
                    "Allow a run of more than " + std::to_string(kMostFrames) + " frames (they take minutes)");
  CLI::Option* world =
      command
          ->add_option("--world", run.run.world.worldPath,
                       "A world file to run in: its scene, bodies and robots (default: the built-in world; a "
                       "recording: the world it names)")
          ->type_name("FILE");
  command
      ->add_option("--scene", run.run.world.scenePath,
                   "A scene description of the earlier kind to run in: a world file without bodies (see the README)")
      ->type_name("FILE")
      ->excludes(world);
  command
      ->add_option("--controller", run.run.controllerPath,
                   "A Python file whose control(state) -> (left, right) drives the first robot at its period, instead "
                   "of the world file's; held keys of the script override it. Without a script, controllers drive "
                   "alone, for --duration (default " +
                       std::to_string(int(kControllerRunSeconds)) + " s)")
      ->type_name("FILE.py");
  command
      ->add_option("--sensors", run.sensors,
                   "Write every sensor reading as it is taken into this CSV: time,sensor,index,value")
      ->type_name("FILE.csv");
  run.seedOption = command->add_option("--seed", run.seed, "Seed the sensors' noise (default: the world file's Seed)")
                       ->type_name("N");
  CLI::Option* video =
      command
          ->add_option("--video", run.video.path,
                       "Write a video of the run: H.264 MP4 through Debian's ffmpeg, 30 frames a second of the run's "
                       "time (of the x5 clock: a 4 s run is a 4 s video of 120 frames)")
          ->type_name("FILE.mp4");
  command
      ->add_option_function<std::string>(
          "--video-size", [&run](const std::string& text) { run.video.size = ParseVideoSize(text); },
          "The video's size (default 640x480; a robot camera's own size)")
      ->check(ParsedBy(ParseVideoSize, "WxH"))
      ->needs(video);
  command
      ->add_option_function<std::string>(
          "--video-camera", [&run](const std::string& text) { run.video.camera = ParseVideoCamera(text); },
          "What the video sees: stored (default: the world's camera, turned to the first robot as the window "
          "starts it), follow (60 behind and 40 above the first robot, looking at its chassis) or robot:NAME "
          "(the first robot's camera sensor NAME)")
      ->check(ParsedBy(ParseVideoCamera, "follow|stored|robot:NAME"))
      ->needs(video);
  command->add_option("SCRIPT", run.script,
                      "The drive script (default, or -: standard input; with --controller: none unless given)");
  return command;
}

// A read error on standard input looks like its end to the stream; the C stream keeps it.
TDriveScript ReadStandardInput() {
  TDriveScript script;
  try {
    script = ParseDrive(std::cin);
  } catch (const vorlix::Exception&) {
    vorlix::RethrowInSource(kStandardInput);
  }
  if (std::ferror(stdin))
    throw vorlix::EFileError(FormatMessage(vorlix::SReadError, kStandardInput, std::strerror(errno)), kStandardInput);
  return script;
}

bool HasControllers(const TWorldModel& world) {
  return std::any_of(world.robots.begin(), world.robots.end(),
                     [](const TRobotModel& robot) { return !robot.controllerPath.empty(); });
}

// A recording carries the window's last row; a replay that ends elsewhere is a failure, unless the
// recording was made with another physics (or does not say with which), where it is expected.
int CompareLastRow(const TDriveScript& recording, const std::string& replayed) {
  const std::string physicsNote = PhysicsVersionNote(recording);
  const bool samePhysics = physicsNote.empty();
  if (!samePhysics) std::cerr << "vorlix-sim: " << physicsNote << "\n";
  if (recording.lastRow.empty()) {
    std::cerr << "vorlix-sim: the recording has no last row to compare with (it was cut short)\n";
    return 0;
  }
  if (recording.lastRow == replayed) {
    std::cerr << "vorlix-sim: the last row matches the recording's\n";
    return 0;
  }
  std::cerr << "vorlix-sim: the last row differs from the recording's\n"
            << "  recorded: " << recording.lastRow << "\n"
            << "  replayed: " << replayed << "\n";
  return samePhysics ? kFailed : 0;
}

int Run(const TRunCommand& command) {
  const std::string& script = command.script;
  THeadlessRun run = command.run;
  if (command.frameOption->count() > 0) run.frame = command.frame;
  if (command.durationOption->count() > 0) run.duration = command.duration;
  if (command.seedOption->count() > 0) run.world.seed = command.seed;
  // Without a script a run with controllers drives alone; which robots have controllers is the
  // world file's to say, so standard input is read only when nothing else drives. The world file is
  // read once (it may be a pipe): here when one is named, else after the script, whose recording
  // may name one.
  TDriveScript drive;
  std::optional<TWorldModel> world;
  try {
    const bool named = !run.world.worldPath.empty() || !run.world.scenePath.empty();
    if (named) world = LoadRequestedWorld(run.world);
    const bool controllersOnly = script.empty() && (!run.controllerPath.empty() || (world && HasControllers(*world)));
    if (!controllersOnly) drive = script.empty() || script == "-" ? ReadStandardInput() : ReadDrive(script);
  } catch (const std::exception& e) {
    std::cerr << "vorlix-sim: " << e.what() << '\n';
    return kFailed;
  }
  const bool recording = std::any_of(drive.events.begin(), drive.events.end(), [](auto& e) { return e.frame; });
  // The stock hull: in the current folder, else beside the program. A --mesh path is as given.
  vorlix::cli::TStockFile hull;
  if (command.meshOption->count() == 0) {
    hull = vorlix::cli::FindStockFile(run.world.meshPath);
    run.world.meshPath = hull.path;
  }
  // What fails from here names its own file (the world file, the hull mesh, the controller).
  try {
    if (isatty(STDERR_FILENO)) run.progress = &std::cerr;
      // An offscreen context only for a world with a camera: others run where no EGL is.
#ifdef VORLIX_OFFSCREEN_CAMERAS
    run.cameras = MakeOffscreenCameraSampler;
#endif
#ifdef VORLIX_PYTHON_CONTROLLERS
    TEmbeddedPython python;
    run.loadController = [&python](const std::string& path) { return python.LoadController(path); };
#endif
    if (!world) world = LoadRequestedWorld(RecordedWorld(run.world, drive));
    std::ofstream sensorLog;
    if (!command.sensors.empty()) {
      sensorLog.open(command.sensors, std::ios::binary | std::ios::trunc);
      if (!sensorLog)
        throw vorlix::EFileError(FormatMessage("{}: cannot write ({})", command.sensors, std::strerror(errno)),
                                 command.sensors);
      run.sensors = &sensorLog;
    }
#ifdef VORLIX_OFFSCREEN_PICTURES
    // Made before the run, so that a machine that cannot draw says so before the work.
    std::optional<TOffscreenRenderer> renderer;
    std::optional<TOffscreenPicture> picture;
    double lastTime = 0;
    if (!command.picture.empty()) {
      renderer.emplace();
      // Times are compared as the CSV prints them, not as the frames' sums round them.
      const std::optional<double> at =
          command.pictureAtOption->count() > 0 ? std::optional(command.pictureAt - 1e-9) : std::nullopt;
      run.afterFrame = [&, at](const TTestWorld& w, const TWorldModel& model, double time, bool last) {
        lastTime = time;
        if (picture || !(at ? time >= *at : last)) return;
        picture = WorldPicture(*renderer, w, model, command.pictureWidth, command.pictureHeight);
      };
    }
#else
    if (!command.picture.empty()) throw vorlix::Exception(SNoOffscreenPictures);
#endif
    // A video that fails (no encoder, one that dies, no OpenGL) leaves the run whole: its CSV is
    // written to the end, and the status says the video failed.
    std::unique_ptr<TRunVideo> video;
    std::string videoError;
    if (!command.video.path.empty()) {
      try {
        video = std::make_unique<TRunVideo>(command.video, *world);
      } catch (const std::exception& e) {
        videoError = e.what();
      }
      // After the picture's hook, when --picture asks for one too.
      run.afterFrame = [&, picturing = run.afterFrame](const TTestWorld& frameWorld, const TWorldModel& model,
                                                       double time, bool last) {
        if (picturing) picturing(frameWorld, model, time, last);
        if (!video) return;
        try {
          video->AfterFrame(frameWorld, model, time);
        } catch (const std::exception& e) {
          videoError = e.what();
          video.reset();
        }
      };
    }
    std::string lastRow;
    if (command.plot.empty()) {
      lastRow = RunHeadless(run, std::move(*world), drive.events, std::cout);
    } else {
      // The picture is drawn from the CSV as it was written out.
      const TPlotScene plotScene = PlotSceneOf(*world);
      std::stringstream csv;
      lastRow = RunHeadless(run, std::move(*world), drive.events, csv);
      std::cout << csv.rdbuf();
      if (!OutputWritten()) return kFailed;
      TPlotApplication plotting;
      csv.seekg(0);
      SaveRunPlot(command.plot, plotScene,
                  ReadRunCsv(csv, kRunCsvLimits, std::uintmax_t(std::max<std::streamoff>(csv.tellp(), 0))));
    }
#ifdef VORLIX_OFFSCREEN_PICTURES
    if (!command.picture.empty()) {
      if (!picture) throw vorlix::Exception(FormatMessage(SNoFrameForPicture, command.pictureAt, lastTime));
      SaveOpaquePng(*picture, command.picture);
    }
#endif
    if (sensorLog.is_open()) {
      sensorLog.close();
      if (!sensorLog)
        throw vorlix::EFileError(FormatMessage("{}: cannot write ({})", command.sensors, std::strerror(errno)),
                                 command.sensors);
    }
    if (video) {
      try {
        video->Finish();
      } catch (const std::exception& e) {
        videoError = e.what();
      }
    }
    const int replayStatus = recording ? CompareLastRow(drive, lastRow) : 0;
    if (!videoError.empty()) {
      std::cerr << "vorlix-sim: the video " << command.video.path << " failed: " << videoError << '\n';
      return kFailed;
    }
    return replayStatus;
  } catch (const ERunRequest& e) {
    std::cerr << "vorlix-sim: " << e.what() << '\n';
    return vorlix::cli::kUsage;
  } catch (const std::exception& e) {
    std::cerr << "vorlix-sim: " << (hull.IsMissing(e) ? hull.notFound : e.what()) << '\n';
    return kFailed;
  }
}

struct TPlotCommand {
  std::string run;  // "-": standard input
  std::string picture;
  TWorldRequest world;  // the run's world, for what the top view shows besides the paths
};

CLI::App* AddPlotCommand(CLI::App& app, TPlotCommand& plot) {
  CLI::App* command = app.add_subcommand(
      "plot",
      "Draws a run's CSV: a top view of the ground, the pillar and the paths of the robots and the moving "
      "bodies, and the first robot's chassis speed, heading and tilt over time");
  command->add_option("RUN", plot.run, "The CSV that vorlix-sim run wrote (-: standard input)")->required();
  command->add_option("-o,--output", plot.picture, "The picture to write: a .png or .svg file")
      ->required()
      ->check(PicturePath());
  CLI::Option* world =
      command->add_option("--world", plot.world.worldPath, "The world file of the run (default: the built-in world)")
          ->type_name("FILE");
  command->add_option("--scene", plot.world.scenePath, "The scene description of the run, if it was run with --scene")
      ->type_name("FILE")
      ->excludes(world);
  command
      ->add_option("--robot", plot.world.robotPath,
                   "The robot file of the run's first robot, for its wheel track (default: the world's)")
      ->type_name("FILE");
  return command;
}

int Plot(const TPlotCommand& plot) {
  try {
    const TWorldModel world = LoadRequestedWorld(plot.world);
    TPlotApplication plotting;
    const TRunTable run = [&] {
      if (plot.run != "-") return ReadRunCsvFile(plot.run);
      try {
        return ReadRunCsv(std::cin);
      } catch (const vorlix::Exception&) {
        vorlix::RethrowInSource(kStandardInput);
      }
    }();
    PlotRun(run, plot.picture, world);
  } catch (const std::exception& e) {
    std::cerr << "vorlix-sim: " << e.what() << '\n';
    return kFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("The test bench without a window: hull mesh and robot reports and scripted drives.", "vorlix-sim");
  vorlix::cli::SetUp(app);
  TMeshCommand mesh;
  const CLI::App* meshCommand = AddMeshCommand(app, mesh);
  TRobotCommand robot;
  const CLI::App* robotCommand = AddRobotCommand(app, robot);
  TRunCommand run;
  const CLI::App* runCommand = AddRunCommand(app, run);
  TPlotCommand plot;
  const CLI::App* plotCommand = AddPlotCommand(app, plot);

  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  if (meshCommand->parsed()) return Mesh(mesh);
  if (robotCommand->parsed()) return Robot(robot);
  if (runCommand->parsed()) return Run(run);
  if (plotCommand->parsed()) return Plot(plot);
  std::cerr << "vorlix-sim: a command is needed: mesh, robot, run or plot (see vorlix-sim --help)\n";
  return vorlix::cli::kUsage;
}
