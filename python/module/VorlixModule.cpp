// The vorlix package's extension module: the bench's world without a window, driven from Python.
// The package's __init__.py presents it.
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include "PythonController.h"
#include "QuotedText.h"
#include "base/Errors.h"
#include "base/FileBytes.h"
#include "base/MessageFormat.h"
#include "base/WorkerPool.h"
#ifdef VORLIX_OFFSCREEN_CAMERAS
#include "offscreen/OffscreenCameraSampler.h"
#endif
#include "physics/Newton.h"
#include "world/Bench.h"
#include "world/DriveScript.h"
#include "world/HeadlessRun.h"
#include "world/KeyboardDrive.h"
#include "world/PhysicsClock.h"
#include "world/RobotDescription.h"
#include "world/RobotState.h"
#include "world/StateTable.h"
#include "world/TestWorld.h"

namespace py = pybind11;

namespace {

// No advance takes more steps than this: the world counts its steps in a double, which beyond 2^53
// no longer goes up by one. 9.007e13 s of simulated time, far beyond any run's.
constexpr double kMostAdvanceSteps = 9007199254740992.0;
// How often, at most, a long call that runs without the GIL takes it to let Ctrl-C in: short
// enough that KeyboardInterrupt comes at once to a person, long enough that taking the GIL from
// a busy thread (up to its 5 ms switch interval) costs little of the stepping.
constexpr auto kSignalCheckEvery = std::chrono::milliseconds(20);

constexpr std::string_view kDrivingKeys = "AQEDZS";

constexpr char SBadCommand[] = "a wheel command is a fraction of the maximum wheel speed from -1 to 1, not {}";
constexpr char SBadTime[] = "{} of {} s: times are finite and not negative";
constexpr char SFrameTooLong[] = "a frame of {} s is not one the physics clock runs in full (at most {} s)";
constexpr char SAdvanceTooLong[] =
    "an advance of {} s takes {} steps of {} s, more than can be counted (at most 2^53 steps, {} s)";
constexpr char SNotADrivingKey[] = "keys {}: {} is not a driving key (A, Q, E, D, Z, S)";
constexpr char SNoSuchRobot[] = "no robot is named {} (the world has {})";
constexpr char SNoSuchSensor[] = "no sensor is named {} (the robot has {})";
constexpr char SOtherWorldsSnapshot[] = "a snapshot is restored only into the World it was taken of";
constexpr char SNothingDrives[] =
    "a drive needs a script, a controller or both, or a world file that gives its robots controllers";

// Lets Python drive the simulation in two ways: step by step through a World object, or as a whole
// run that returns its CSV text. World keeps either wheel commands or a set of pressed keys,
// whichever was set last, and applies them on each advance or frame while counting real time.
// Arguments are checked before any state changes, and bad ones become ValueError with the number
// formatted here. The simulation itself runs with Python's interpreter lock released, and the
// module definition at the end binds it all to Python names.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

double Command(double value) {
  if (!(value >= -1 && value <= 1)) throw py::value_error(FormatMessage(SBadCommand, Number(value)));
  return value;
}

void CheckSeconds(double seconds, const char* what) {
  if (!(seconds >= 0) || std::isinf(seconds))
    throw py::value_error(FormatMessage(SBadTime, std::string_view(what), Number(seconds)));
}

// Sets a Python error from one of our messages, decoded so that no byte of it (a path's) is lost or
// fails to decode, and no NUL cuts it.
void SetError(PyObject* type, const std::string& message) {
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), Py_ssize_t(message.size()), "backslashreplace");
  if (!text) return;  // the decoding's own error stands
  PyErr_SetObject(type, text);
  Py_DECREF(text);
}

// Lets Ctrl-C into a long call that runs without the GIL (an advance, a run): called from it
// every so often, it takes the GIL at most every kSignalCheckEvery and runs Python's signal
// handlers; what they raise (KeyboardInterrupt) leaves as that Python exception, and ends the call.
// Only the main thread runs the handlers, so in another it does nothing.
class TSignalCheck {
 public:
  // With the GIL.
  TSignalCheck()
      : FMainThread(py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>() ==
                    PyThread_get_thread_ident()) {}

  // Without the GIL.
  void operator()() {
    if (!FMainThread) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < GNext) return;
    GNext = now + kSignalCheckEvery;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }

 private:
  bool FMainThread;
  // One for all calls, so that a loop of short ones (frames) is checked as one long call would be.
  // Only the main thread uses it.
  static inline std::chrono::steady_clock::time_point GNext{};
};

// What draws the robots' cameras: offscreen, called only for a world with one (no EGL context
// otherwise); a build without the renderer has none, and its cameras read empty pictures.
TCameraSamplerFactory Cameras() {
#ifdef VORLIX_OFFSCREEN_CAMERAS
  return MakeOffscreenCameraSampler;
#else
  return nullptr;
#endif
}

// The renderer a World's cameras draw on whenever it is built again, made with its first camera.
struct TCameraRenderer {
#ifdef VORLIX_OFFSCREEN_CAMERAS
  std::unique_ptr<TOffscreenRenderer> renderer;
  TCameraSamplerFactory Factory() {
    return [this](const TGLBaseSceneObject& root) { return MakeOffscreenCameraSamplerOn(root, renderer); };
  }
#else
  TCameraSamplerFactory Factory() { return nullptr; }
#endif
};

TWorldRequest Request(const std::string& worldPath, const std::string& scenePath, const std::string& meshPath,
                      const std::string& robotPath, std::optional<std::uint64_t> seed = std::nullopt) {
  TWorldRequest request;
  request.seed = seed;
  request.worldPath = worldPath;
  request.scenePath = scenePath;
  request.meshPath = meshPath;
  request.robotPath = robotPath;
  return request;
}

// One call that changed the world, as restore replays it.
struct TInput {
  enum TKind { kCommand, kKeys, kAdvance, kFrame, kReset } kind;
  TMotorSpeeds commands{0, 0};
  size_t robot = 0;
  std::uint8_t keys = 0;  // the driving keys held, a bit each in kDrivingKeys' order
  double seconds = 0;     // an advance's simulated, a frame's real
  // The steps an advance or frame took before it was stopped (Ctrl-C, a non-finite body); -1: all.
  std::int64_t stepsDone = -1;
};

// A world's seed and inputs since it was last built: restore builds it anew and gives them again.
struct TSnapshot {
  std::uint64_t world;
  std::uint64_t seed;
  std::vector<TInput> inputs;
};

// The bench with commands held between calls, as the keys are held in the window. The world
// file's controllers do not run: the script is the controller.
//
// Calls from several Python threads are taken one at a time: each holds FMutex for all it does to
// the world, so that one thread's advance is never stepped into by another's. The world steps
// without the GIL, and a thread waits for FMutex only after letting the GIL go, so that the one
// holding FMutex can take the GIL back (for Ctrl-C, and to build its results) whenever it needs it.
class TPyWorld {
 public:
  TPyWorld(const std::string& worldPath, const std::string& scenePath, const std::string& meshPath,
           const std::string& robotPath, std::optional<std::uint64_t> seed)
      : FRequest(Request(worldPath, scenePath, meshPath, robotPath, seed)) {
    Build();
    for (const TWorldRobot& robot : FBench->world->Robots()) FRobotNames.push_back(robot.name);
    FCsvHeader = FTable->CsvHeader();
  }

  void Command(double left, double right, const std::optional<std::string>& robot) {
    const size_t index = RobotIndex(robot);
    TInput input{TInput::kCommand};
    input.commands = MakeMotorSpeeds(float(::Command(left)), float(::Command(right)));
    input.robot = index;
    Locked([&] { Apply(input); });
  }

  void Keys(const std::string& keys) {
    TKeyDownTable table{};
    if (keys != "-") {
      for (size_t i = 0; i < keys.size(); ++i) {
        const auto c = static_cast<unsigned char>(keys[i]);
        const char key = char(std::toupper(c));
        if (c >= 0x80 || kDrivingKeys.find(key) == std::string_view::npos) {
          // The message shows the whole character that the byte starts (keys is UTF-8).
          size_t end = i + 1;
          while (c >= 0x80 && end < keys.size() && (static_cast<unsigned char>(keys[end]) & 0xC0) == 0x80) ++end;
          throw py::value_error(FormatMessage(SNotADrivingKey, QuotedText(keys), QuotedText(keys.substr(i, end - i))));
        }
        table[size_t(key)] = true;
      }
    }
    TInput input{TInput::kKeys};
    for (size_t i = 0; i < kDrivingKeys.size(); ++i)
      if (table[size_t(kDrivingKeys[i])]) input.keys |= std::uint8_t(1u << i);
    Locked([&] { Apply(input); });
  }

  static void CheckAdvance(double seconds) {
    CheckSeconds(seconds, "an advance");
    const double steps = std::floor(seconds / kLongestStep + 1e-9);
    if (steps > kMostAdvanceSteps)
      throw py::value_error(FormatMessage(SAdvanceTooLong, Number(seconds), Number(steps), Number(kLongestStep),
                                          Number(kMostAdvanceSteps * kLongestStep)));
  }

  // In one call to the world, which calls back after each step for Ctrl-C.
  void Advance(double seconds) {
    CheckAdvance(seconds);
    TSignalCheck signals;
    TInput input{TInput::kAdvance};
    input.seconds = seconds;
    Locked([&] { Apply(input, [&signals] { signals(); }); });
  }

  // command(left, right) then advance(seconds) for the first robot, checked already, recorded as
  // those two calls are. Without the GIL: the caller has let it go for a batch of worlds.
  void CommandAndAdvance(TMotorSpeeds commands, double seconds, const std::function<void()>& afterStep) {
    const std::lock_guard<std::mutex> lock(FMutex);
    TInput command{TInput::kCommand};
    command.commands = commands;
    Apply(command);
    TInput advance{TInput::kAdvance};
    advance.seconds = seconds;
    Apply(advance, afterStep);
  }

  // At most kLongestFrame, 500 steps: 0.1 s of work in a world of 50 crates, more in a larger one,
  // so it lets Ctrl-C in as an advance does.
  void Frame(double realSeconds) {
    CheckSeconds(realSeconds, "a frame");
    if (realSeconds > kLongestFrame)
      throw py::value_error(FormatMessage(SFrameTooLong, Number(realSeconds), Number(kLongestFrame)));
    TSignalCheck signals;
    TInput input{TInput::kFrame};
    input.seconds = realSeconds;
    Locked([&] { Apply(input, [&signals] { signals(); }); });
  }

  py::object State(const std::optional<std::string>& robot) {
    const size_t index = RobotIndex(robot);
    const TRobotState state = Locked([&] { return RobotState(FTime, *FBench->world, *FTable, index); });
    return StateObject(state);
  }

  // names: only these, in this order (a learning loop's observation reads a few of many).
  py::dict Sensors(const std::optional<std::string>& robot, const std::optional<std::vector<std::string>>& names) {
    TRobotState state = SensorState(robot);
    if (names) {
      std::vector<TRobotState::TSensor> chosen;
      for (const std::string& name : *names) {
        const auto found = std::find_if(state.sensors.begin(), state.sensors.end(),
                                        [&](const TRobotState::TSensor& each) { return each.name == name; });
        if (found == state.sensors.end()) {
          std::string all;
          for (const auto& each : state.sensors) all += (all.empty() ? "" : ", ") + QuotedText(each.name);
          throw py::value_error(FormatMessage(SNoSuchSensor, QuotedText(name), all.empty() ? "none" : all));
        }
        chosen.push_back(*found);
      }
      state.sensors = std::move(chosen);
    }
    return SensorValues(state);
  }
  py::dict Times(const std::optional<std::string>& robot) { return SensorTimes(SensorState(robot)); }

  // A sensor's beam angles in radians from its direction (a lidar's, {0} for a range finder).
  std::vector<double> SensorAngles(const std::string& name, const std::optional<std::string>& robot) {
    const size_t index = RobotIndex(robot);
    // A restart rebuilds the sensors alike: their descriptions are the robot's.
    const std::vector<TSensorDescription> descriptions = Locked([&] {
      const TRobotSensors* sensors = FBench->world->Robots()[index].sensors.get();
      return sensors ? sensors->Descriptions() : std::vector<TSensorDescription>{};
    });
    for (const TSensorDescription& each : descriptions)
      if (each.name == name) return each.BeamAngles();
    std::string names;
    for (const TSensorDescription& each : descriptions) names += (names.empty() ? "" : ", ") + QuotedText(each.name);
    throw py::value_error(FormatMessage(SNoSuchSensor, QuotedText(name), names.empty() ? "none" : names));
  }

  // Each moving body's pose by its log name: position and orientation as a unit quaternion.
  py::dict Bodies() {
    using TPose = std::array<double, 7>;  // x, y, z, qw, qx, qy, qz
    const std::vector<std::pair<std::string, TPose>> poses = Locked([&] {
      std::vector<std::pair<std::string, TPose>> each;
      for (const TMovingBody& body : FBench->world->MovingBodies()) {
        glm::mat4 m;
        NewtonBodyGetMatrix(body.body, &m[0][0]);
        const glm::quat q = glm::normalize(glm::quat_cast(glm::mat3(m)));
        each.emplace_back(body.log, TPose{m[3][0], m[3][1], m[3][2], q.w, q.x, q.y, q.z});
      }
      return each;
    });
    py::dict bodies;
    for (const auto& [log, pose] : poses) {
      py::dict fields;
      const char* names[] = {"x", "y", "z", "qw", "qx", "qy", "qz"};
      for (size_t i = 0; i < pose.size(); ++i) fields[names[i]] = pose[i];
      bodies[py::str(log)] = fields;
    }
    return bodies;
  }

  // The robots and the table's columns are made with the world and a restart makes them alike.
  std::vector<std::string> RobotNames() const { return FRobotNames; }
  std::string CsvHeader() const { return FCsvHeader; }
  std::uint64_t Seed() {
    return Locked([&] { return FBench->world->Seed(); });
  }
  void Reset() {
    Locked([&] { Apply(TInput{TInput::kReset}); });
  }

  // The world as it was made, built anew from the request it was made from (with seed, if given,
  // instead of the one it had): a new TTestWorld is the only state that is exactly the first,
  // since the engine keeps contact manifolds and warm-start impulses that no pose or velocity
  // carries.
  void Restart(std::optional<std::uint64_t> seed) {
    Locked([&] { Build(seed); });
  }

  // What restore needs to bring the world back to now: the seed it was last built with and every
  // input given to it since, which replayed on a new world take it through the same steps.
  std::shared_ptr<TSnapshot> Snapshot() {
    return Locked([&] { return std::make_shared<TSnapshot>(TSnapshot{FSerial, *FRequest.seed, FInputs}); });
  }

  // A long replay lets Ctrl-C in as an advance does, and leaves the world where it got to.
  void Restore(const TSnapshot& snapshot) {
    if (snapshot.world != FSerial) throw py::value_error(SOtherWorldsSnapshot);
    TSignalCheck signals;
    Locked([&] {
      Build(snapshot.seed);
      for (const TInput& input : snapshot.inputs) Replay(input, [&signals] { signals(); });
    });
  }
  double Time() {
    return Locked([&] { return FTime; });
  }
  py::tuple Commands() {
    const auto [left, right] =
        Locked([&] { return std::make_pair(FBench->world->LeftSpeed(), FBench->world->RightSpeed()); });
    return py::make_tuple(left, right);
  }

 private:
  // Runs the world's steps and adds realSeconds to the time; when something ends them early
  // (Ctrl-C's KeyboardInterrupt, a body turned non-finite), what they advanced instead: the world
  // and its time are left where they got to. With FMutex held.
  template <class TSteps>
  void Timed(double realSeconds, TSteps&& steps) {
    const double start = FBench->world->SimulatedTime();
    try {
      steps();
    } catch (...) {
      FTime += (FBench->world->SimulatedTime() - start) / kTimeScale;
      throw;
    }
    FTime += realSeconds;
  }

  // work() with FMutex held and without the GIL: it must not touch a Python object.
  template <class TWork>
  std::invoke_result_t<TWork&> Locked(TWork&& work) {
    py::gil_scoped_release release;
    const std::lock_guard<std::mutex> lock(FMutex);
    return work();
  }

  // The readings alone: a learning loop reads them every step, and the table's values of the whole
  // world cost most of a full state.
  TRobotState SensorState(const std::optional<std::string>& robot) {
    const size_t index = RobotIndex(robot);
    TRobotState state;
    state.sensors = Locked([&] { return RobotSensorReadings(*FBench->world, index); });
    return state;
  }

  size_t RobotIndex(const std::optional<std::string>& robot) const {
    if (!robot) return 0;
    const auto found = std::find(FRobotNames.begin(), FRobotNames.end(), *robot);
    if (found == FRobotNames.end()) {
      std::string names;
      for (const std::string& name : FRobotNames) names += (names.empty() ? "" : ", ") + QuotedText(name);
      throw py::value_error(FormatMessage(SNoSuchRobot, QuotedText(*robot), names));
    }
    return size_t(found - FRobotNames.begin());
  }

  // The world from FRequest, and every field below as a new World has it. A world that fails to
  // build leaves the one there was.
  void Build(std::optional<std::uint64_t> seed = std::nullopt) {
    TWorldRequest request = FRequest;
    if (seed) request.seed = seed;
    // The files as they were first read: a restart is the world that was made, whatever has
    // become of them since (and a pipe gives its bytes only once).
    const TKeepingFiles keeping(FKept);
    std::unique_ptr<TBench> bench = LoadWorld(request, FCameras.Factory());
    auto table = std::make_unique<TStateTable>(*bench->world);
    FTable = std::move(table);
    FBench = std::move(bench);
    FRequest = std::move(request);
    FRequest.seed = FBench->world->Seed();
    FCommands = {0, 0};
    FKeys = {};
    FKeyDriven = false;
    FTime = 0;
    FInputs.clear();
  }

  // Gives the world one input and records it. afterStep is called after each step of an advance or
  // a frame; when it throws, the input is recorded with the steps it got to, so that a replay ends
  // it at the same step. With FMutex held.
  void Apply(TInput input, const std::function<void()>& afterStep = nullptr) {
    std::int64_t steps = 0;
    try {
      Give(input, [&] {
        ++steps;
        if (afterStep) afterStep();
      });
    } catch (...) {
      input.stepsDone = steps;
      FInputs.push_back(input);
      throw;
    }
    FInputs.push_back(input);
  }

  // One recorded input again, and recorded: an input that ended early ends at the same step, one
  // that failed fails again (the world turned non-finite) and the replay goes on, as the first run
  // went on. What afterStep throws ends the replay there, as in Apply.
  void Replay(const TInput& input, const std::function<void()>& afterStep) {
    struct TEnough {};
    std::int64_t steps = 0;
    try {
      Give(input, [&] {
        if (++steps == input.stepsDone) throw TEnough{};
        afterStep();
      });
    } catch (const TEnough&) {
    } catch (const vorlix::Exception&) {
      if (input.stepsDone < 0) throw;
    } catch (...) {
      TInput stopped = input;
      stopped.stepsDone = steps;
      FInputs.push_back(stopped);
      throw;
    }
    FInputs.push_back(input);
  }

  void Give(const TInput& input, const std::function<void()>& afterStep) {
    switch (input.kind) {
      case TInput::kCommand:
        if (input.robot == 0) {
          FCommands = input.commands;
          FKeyDriven = false;
        } else {
          FBench->world->SetCommands(input.robot, input.commands);
        }
        break;
      case TInput::kKeys:
        FKeys = {};
        for (size_t i = 0; i < kDrivingKeys.size(); ++i)
          if (input.keys & (1u << i)) FKeys[size_t(kDrivingKeys[i])] = true;
        FKeyDriven = true;
        break;
      case TInput::kAdvance: {
        // The keys' full commands: the window's ramp caps only frames shorter than 1/500 s.
        const TMotorSpeeds commands =
            FKeyDriven ? DriveCommands(FKeys, std::numeric_limits<double>::infinity()) : FCommands;
        Timed(input.seconds / kTimeScale, [&] { FBench->world->Advance(input.seconds, commands, 0, afterStep); });
        break;
      }
      case TInput::kFrame: {
        const TMotorSpeeds commands = FKeyDriven ? DriveCommands(FKeys, input.seconds) : FCommands;
        Timed(input.seconds, [&] { FBench->world->Progress(input.seconds, commands, 0, afterStep); });
        break;
      }
      case TInput::kReset:
        FBench->world->ResetWorld();
        break;
    }
  }

  static std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
  }

  TWorldRequest FRequest;    // its seed the one the world was last built with
  TKeptFiles FKept;          // the files the world is built from
  TCameraRenderer FCameras;  // before FBench, whose camera sampler borrows it
  std::vector<std::string> FRobotNames;
  std::string FCsvHeader;
  const std::uint64_t FSerial = NextSerial();  // which world a snapshot is of
  std::unique_ptr<TBench> FBench;
  std::unique_ptr<TStateTable> FTable;  // of FBench's world
  std::mutex FMutex;                    // held for every use of the world and the fields below
  TMotorSpeeds FCommands{0, 0};
  TKeyDownTable FKeys{};
  bool FKeyDriven = false;
  double FTime = 0;             // seconds of real time: frames count whole, advances a fifth of their simulated time
  std::vector<TInput> FInputs;  // since the world was last built
};

// The threads that step batches of worlds, one pool for the process (made again in a child of
// fork, which has none of its parent's threads).
TWorkerPool& BatchPool() {
  static std::unique_ptr<TWorkerPool> pool;
  static pid_t owner = 0;
  static std::mutex making;
  const std::lock_guard<std::mutex> lock(making);
  if (!pool || owner != getpid()) {
    if (pool && owner != getpid()) (void)pool.release();  // its threads are the parent's: never join them
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    pool = std::make_unique<TWorkerPool>(std::min(cores, 64u) - 1);
    owner = getpid();
  }
  return *pool;
}

// Each world's first robot gets its command and the world advances by seconds, as
// world.command(left, right); world.advance(seconds) would, the worlds side by side on the pool's
// threads with the GIL let go once for all. Ctrl-C is looked at on the caller's own share.
void AdvanceWorlds(const std::vector<TPyWorld*>& worlds, const std::vector<std::pair<double, double>>& commands,
                   double seconds) {
  if (commands.size() != worlds.size())
    throw py::value_error(FormatMessage("{} commands for {} worlds: one (left, right) each",
                                        std::to_string(commands.size()), std::to_string(worlds.size())));
  for (size_t i = 0; i < worlds.size(); ++i) {
    if (!worlds[i]) throw py::value_error(FormatMessage("worlds[{}] is None", std::to_string(i)));
    for (size_t j = 0; j < i; ++j)
      if (worlds[j] == worlds[i])
        throw py::value_error(FormatMessage("worlds[{}] and worlds[{}] are the same world: each steps once",
                                            std::to_string(j), std::to_string(i)));
  }
  std::vector<TMotorSpeeds> speeds;
  for (const auto& [left, right] : commands)
    speeds.push_back(MakeMotorSpeeds(float(Command(left)), float(Command(right))));
  TPyWorld::CheckAdvance(seconds);
  TSignalCheck signals;
  const std::thread::id caller = std::this_thread::get_id();
  py::gil_scoped_release release;
  BatchPool().Run(worlds.size(), [&](size_t i) {
    worlds[i]->CommandAndAdvance(speeds[i], seconds, [&] {
      if (std::this_thread::get_id() == caller) signals();
    });
  });
}

// vorlix-sim run's work: the CSV, header first, of the drive in text or in the file at path.
std::string Run(std::optional<std::string> text, std::optional<std::string> path, std::optional<double> frame,
                std::optional<double> duration, const std::string& worldPath, const std::string& scenePath,
                const std::string& meshPath, const std::string& robotPath, std::optional<std::string> controllerPath,
                bool longRun, std::optional<std::uint64_t> seed) {
  py::gil_scoped_release release;  // a file read (a pipe may wait), a run: other threads go on
  TDriveScript drive;
  if (path) {
    drive = ReadDrive(*path);
  } else if (text) {
    std::istringstream in(*text);
    drive = ParseDrive(in);
  }
  THeadlessRun run;
  run.frame = frame;
  run.duration = duration;
  run.frameName = "frame";
  run.durationName = "duration";
  run.world = Request(worldPath, scenePath, meshPath, robotPath, seed);
  run.longRun = longRun;
  run.cameras = Cameras();
  if (controllerPath) run.controllerPath = *controllerPath;
  // Which robots have controllers is the world file's to say: known once the run has read it (once:
  // it may be a pipe), before the first frame.
  bool controlled = false;
  run.loadController = [&controlled](const std::string& file) -> std::unique_ptr<TDriveController> {
    controlled = true;
    return std::make_unique<TPythonController>(file, TPythonErrors::kPropagate);
  };
  const bool driven = path || text || controllerPath;
  std::optional<TSignalCheck> signals;
  {
    py::gil_scoped_acquire gil;
    signals.emplace();
  }
  run.beforeFrame = [&] {
    if (!driven && !controlled) throw ERunRequest(SNothingDrives);
    (*signals)();
  };
  std::ostringstream csv;
  RunHeadless(run, drive, csv);
  if (!driven && !controlled) throw ERunRequest(SNothingDrives);  // a run of no frames
  return std::move(csv).str();
}

// Our errors' type in Python (vorlix.Error), kept for as long as the process.
PyObject* GError = nullptr;

// Our messages into Python whole: a path's bytes that are not UTF-8, a NUL, and all after them.
void TranslateErrors(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ERunRequest& e) {
    SetError(PyExc_ValueError, e.what());
  } catch (const vorlix::Exception& e) {
    SetError(GError, e.what());
  }
}

}  // namespace

PYBIND11_MODULE(_vorlix, m) {
  m.doc() = "The bench's world without a window (see the vorlix package)";
  GError = py::exception<vorlix::Exception>(m, "Error", PyExc_RuntimeError).inc_ref().ptr();
  py::register_exception_translator(TranslateErrors);

  // Opaque: what it holds is the world's to read.
  py::class_<TSnapshot, std::shared_ptr<TSnapshot>>(m, "Snapshot");

  py::class_<TPyWorld>(m, "World")
      .def(py::init([](const std::string& world, const std::string& scene, const std::string& mesh,
                       const std::string& robot, std::optional<std::uint64_t> seed) {
             py::gil_scoped_release release;  // reading the files and building the world
             return std::make_unique<TPyWorld>(world, scene, mesh, robot, seed);
           }),
           py::arg("world"), py::arg("scene"), py::arg("mesh"), py::arg("robot"), py::arg("seed"))
      .def("sensors", &TPyWorld::Sensors, py::arg("robot") = py::none(), py::arg("names") = py::none())
      .def("sensor_times", &TPyWorld::Times, py::arg("robot") = py::none())
      .def("sensor_angles", &TPyWorld::SensorAngles, py::arg("name"), py::arg("robot") = py::none())
      .def_property_readonly("seed", &TPyWorld::Seed)
      .def("command", &TPyWorld::Command, py::arg("left"), py::arg("right"), py::arg("robot") = py::none())
      .def("keys", &TPyWorld::Keys, py::arg("keys"))
      .def("advance", &TPyWorld::Advance, py::arg("seconds"))
      .def("frame", &TPyWorld::Frame, py::arg("real_seconds"))
      .def("state", &TPyWorld::State, py::arg("robot") = py::none())
      .def("bodies", &TPyWorld::Bodies)
      .def_property_readonly("robots", &TPyWorld::RobotNames)
      .def_property_readonly("csv_header", &TPyWorld::CsvHeader)
      .def("reset", &TPyWorld::Reset)
      .def("restart", &TPyWorld::Restart, py::arg("seed") = py::none())
      .def("snapshot", &TPyWorld::Snapshot)
      .def("restore", &TPyWorld::Restore, py::arg("snapshot"))
      .def_property_readonly("time", &TPyWorld::Time)
      .def_property_readonly("commands", &TPyWorld::Commands);

  m.def("advance_worlds", &AdvanceWorlds, py::arg("worlds"), py::arg("commands"), py::arg("seconds"));
  m.def("run", &Run, py::arg("text"), py::arg("path"), py::arg("frame"), py::arg("duration"), py::arg("world"),
        py::arg("scene"), py::arg("mesh"), py::arg("robot"), py::arg("controller"), py::arg("long_run"),
        py::arg("seed") = py::none());
  // The built-in world's, read from its model: no hull mesh is needed to know the columns.
  m.attr("CSV_HEADER") = [] {
    const TWorldModel model = BuiltInWorldModel();
    std::vector<std::string> robots, logs;
    for (size_t i = 0; i < model.robots.size(); ++i) robots.push_back(i == 0 ? "" : model.robots[i].name);
    for (const TBodyModel& body : model.bodies)
      if (!body.isStatic) logs.push_back(body.log);
    std::string header = "time";
    for (const std::string& column : WorldColumnNames(robots, logs)) header += "," + column;
    return header;
  }();
  m.attr("TIME_SCALE") = double(kTimeScale);
}
