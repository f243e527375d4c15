// What the sensors cost a run: the first robot of a world driven through a fixed pattern for 60 s of
// simulated time, without sensors and with a 360-beam lidar at 10 Hz and eight range finders at
// 50 Hz, the runs alternated; then the lidar's own beams, as the run cast them, through the engine
// interface's batch ray cast and through Bullet's per-ray rayTest on the world's static boxes and
// cylinders, side by side. With --camera WxH, instead: a camera of that size at 10 Hz on the hull's
// front face, drawn offscreen, against the same run without it.
//   sensor-cost-bench [--world FILE] [--seconds S] [--runs N] [--no-compare] [--camera WxH]
#include <btBulletCollisionCommon.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "StepTiming.h"
#include "cli/CommandLine.h"
#include "physics/Newton.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"
#include "world/Bench.h"
#ifdef VORLIX_OFFSCREEN_CAMERAS
#include "offscreen/OffscreenCameraSampler.h"
#endif

namespace {

using vorlix::bench::Median;

double ClockSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ThreadSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

// A camera as the sample robot file camera.json has it: on the hull's front face, looking ahead.
TSensorDescription Camera(int width, int height) {
  TSensorDescription camera;
  camera.name = "eye";
  camera.type = TSensorType::kCamera;
  camera.position = {-16, 7, 0};
  camera.period = 0.1;
  camera.fieldOfView = 60;
  camera.width = width;
  camera.height = height;
  return camera;
}

// The sensors of the comparison: a lidar on top and a ring of range finders round the hull.
std::vector<TSensorDescription> Sensors() {
  std::vector<TSensorDescription> sensors;
  TSensorDescription lidar;
  lidar.name = "scan";
  lidar.type = TSensorType::kLidar;
  lidar.position = {-4, 12, 0};
  lidar.period = 0.1;
  lidar.beams = 360;
  lidar.fieldOfView = 360;
  lidar.minRange = 0.5;
  lidar.maxRange = 300;
  sensors.push_back(lidar);
  for (int i = 0; i < 8; ++i) {
    TSensorDescription range;
    range.name = "range" + std::to_string(i);
    range.type = TSensorType::kRange;
    const double a = i * std::numbers::pi / 4;
    range.direction = {float(-std::cos(a)), 0, float(std::sin(a))};
    range.position = glm::vec3(-4, 7, 0) + 9.0f * range.direction;
    range.period = 0.02;
    range.maxRange = 200;
    sensors.push_back(range);
  }
  return sensors;
}

// A pattern of keys' commands that goes about the world: ahead, a turn, back, a pivot.
TMotorSpeeds Commands(double time) {
  const double t = std::fmod(time, 8);
  return t < 4 ? TMotorSpeeds{1, 1} : t < 5 ? TMotorSpeeds{1, -1} : t < 7 ? TMotorSpeeds{-1, -1} : TMotorSpeeds{1, 0};
}

struct TRunCost {
  double seconds = 0;                          // thread CPU time
  double processSeconds = 0, wallSeconds = 0;  // every thread's (the software rasteriser's own), and wall
  long long rays = 0;
  std::vector<float> starts, ends;  // the lidar's beams, at most the first 300 scans
};

// keepBeams: the lidar's beams are kept for the comparison below (in a run whose time is not
// reported, since keeping them costs time of its own).
// camera, when given, is the run's one sensor instead of the lidar and the ranges.
TRunCost Drive(const TWorldRequest& request, bool sensors, double simulated, bool keepBeams = false,
               const TSensorDescription* camera = nullptr) {
  TWorldModel model = LoadRequestedWorld(request);
  if (sensors) model.robots.front().description.sensors = camera ? std::vector{*camera} : Sensors();
  TCameraSamplerFactory cameras;
#ifdef VORLIX_OFFSCREEN_CAMERAS
  cameras = MakeOffscreenCameraSampler;
#endif
  TBench bench(std::move(model), cameras);
  TTestWorld& world = *bench.world;
  // Both on the clock that sensors put a world on, so that both drive alike.
  world.UseFixedClock();
  TRunCost cost;
  world.SetSensorListener([&](size_t robot, size_t sensor, const TSensorReading& reading) {
    if (robot != 0) return;
    cost.rays += long(reading.values.size());
    if (!keepBeams) return;
    const TSensorDescription& description = world.Robots()[0].sensors->Descriptions()[sensor];
    if (description.type != TSensorType::kLidar || cost.starts.size() >= 300 * 360 * 3) return;
    for (const glm::vec3& d : reading.directions) {
      const glm::vec3 end = reading.origin + float(description.maxRange) * d;
      cost.starts.insert(cost.starts.end(), {reading.origin.x, reading.origin.y, reading.origin.z});
      cost.ends.insert(cost.ends.end(), {end.x, end.y, end.z});
    }
  });
  const long long steps = std::llround(simulated / kSensorStep);
  const double start = ThreadSeconds(), processStart = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID),
               wallStart = ClockSeconds(CLOCK_MONOTONIC);
  for (long long i = 0; i < steps; ++i) world.Advance(kSensorStep, Commands(double(i) * kSensorStep));
  cost.seconds = ThreadSeconds() - start;
  cost.processSeconds = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
  cost.wallSeconds = ClockSeconds(CLOCK_MONOTONIC) - wallStart;
  world.SetSensorListener(nullptr);
  return cost;
}

// The world's static boxes and upright cylinders in a bare Bullet collision world.
struct TDirectWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  int skipped = 0;

  explicit TDirectWorld(const TWorldModel& model) {
    for (const TBodyModel& body : model.bodies) {
      if (!body.isStatic) continue;
      std::unique_ptr<btCollisionShape> shape;
      if (const auto* cube = dynamic_cast<const TGLCube*>(body.object); cube && body.shape == TBodyShape::kBox)
        shape = std::make_unique<btBoxShape>(
            btVector3(cube->CubeWidth() / 2, cube->CubeHeight() / 2, cube->CubeDepth() / 2));
      else if (const auto* cylinder = dynamic_cast<const TGLCylinder*>(body.object);
               cylinder && body.shape == TBodyShape::kCylinder)
        shape = std::make_unique<btCylinderShape>(
            btVector3(cylinder->TopRadius(), cylinder->Height() / 2, cylinder->TopRadius()));
      if (!shape) {
        ++skipped;
        continue;
      }
      const glm::mat4 m = body.object->AbsoluteMatrix();
      btScalar opengl[16];
      for (int i = 0; i < 16; ++i) opengl[i] = (&m[0][0])[i];
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shape.get());
      object->getWorldTransform().setFromOpenGLMatrix(opengl);
      world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(object));
    }
    world.updateAabbs();
  }
  ~TDirectWorld() {
    for (auto& object : objects) world.removeCollisionObject(object.get());
  }
  float Cast(const float* p0, const float* p1) {
    const btVector3 from(p0[0], p0[1], p0[2]), to(p1[0], p1[1], p1[2]);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    world.rayTest(from, to, result);
    return result.hasHit() ? float(result.m_closestHitFraction) : 1.0f;
  }
};

void CompareRayCasts(const TWorldRequest& request, const TRunCost& run) {
  const int beams = 360;
  const int scans = int(run.starts.size() / 3 / beams);
  if (scans == 0) return;
  TBench bench(LoadRequestedWorld(request));
  TDirectWorld direct(bench.model);
  std::vector<float> fractions(static_cast<size_t>(beams)), bullet(static_cast<size_t>(beams));
  std::vector<double> batchMicros, bulletMicros;
  for (int round = 0; round < 3; ++round) {
    vorlix::bench::TimeSteps(scans, batchMicros, [&](int s) {
      const size_t first = size_t(s) * beams * 3;
      NewtonWorldRayCastBatch(bench.world->World(), beams, &run.starts[first], &run.ends[first], nullptr, nullptr,
                              fractions.data(), nullptr);
    });
    vorlix::bench::TimeSteps(scans, bulletMicros, [&](int s) {
      const size_t first = size_t(s) * beams * 3;
      for (int b = 0; b < beams; ++b)
        bullet[size_t(b)] = direct.Cast(&run.starts[first + 3 * size_t(b)], &run.ends[first + 3 * size_t(b)]);
    });
  }
  std::printf(
      "the lidar's first %d scans again (%zu static boxes and cylinders; %d other static bodies left out of "
      "Bullet's):\n",
      scans, direct.objects.size(), direct.skipped);
  std::printf("  NewtonWorldRayCastBatch, a scan a call: %10.0f rays/s (median scan %.1f us)\n",
              beams / Median(batchMicros) * 1e6, Median(batchMicros));
  std::printf("  Bullet's rayTest, one ray a call:       %10.0f rays/s (median scan %.1f us)\n",
              beams / Median(bulletMicros) * 1e6, Median(bulletMicros));
}

int Bench(const TWorldRequest& request, double simulated, int runs, bool compare) {
  std::vector<double> plain, sensed;
  TRunCost last;
  for (int run = 0; run < runs; ++run) {
    plain.push_back(Drive(request, false, simulated).seconds);
    last = Drive(request, true, simulated);
    sensed.push_back(last.seconds);
  }
  const double steps = simulated / kSensorStep;
  const double without = Median(plain), with = Median(sensed);
  std::printf("%s, %.0f s of simulated time (%.0f steps), medians of %d alternated runs:\n",
              request.worldPath.empty() ? "the built-in world" : request.worldPath.c_str(), simulated, steps, runs);
  std::printf("  without sensors:                        %8.1f us a step (%.3f s)\n", without / steps * 1e6, without);
  std::printf("  lidar 360 beams at 10 Hz, 8 ranges at 50 Hz: %8.1f us a step (%.3f s)\n", with / steps * 1e6, with);
  std::printf("  ratio: %.3f (goal <= 1.10); %lld rays, %.0f rays/s of the sensors' extra time\n", with / without,
              last.rays, with > without ? double(last.rays) / (with - without) : 0.0);
  if (compare) CompareRayCasts(request, Drive(request, true, std::min(simulated, 30.0), true));
  return 0;
}

// A camera's cost: the software rasteriser draws on threads of its own, so every thread's CPU time
// and the wall time are the figures, beside the run's own thread.
int CameraBench(const TWorldRequest& request, double simulated, int runs, int width, int height) {
  const TSensorDescription camera = Camera(width, height);
  std::vector<double> plainCpu, plainWall, cpu, wall, thread;
  long long pictures = 0;
  for (int run = 0; run < runs; ++run) {
    const TRunCost plain = Drive(request, false, simulated);
    plainCpu.push_back(plain.processSeconds);
    plainWall.push_back(plain.wallSeconds);
    const TRunCost seen = Drive(request, true, simulated, false, &camera);
    cpu.push_back(seen.processSeconds);
    wall.push_back(seen.wallSeconds);
    thread.push_back(seen.seconds);
    pictures = std::llround(simulated / camera.period) + 1;
  }
  std::printf("%s, %.0f s of simulated time, medians of %d alternated runs:\n",
              request.worldPath.empty() ? "the built-in world" : request.worldPath.c_str(), simulated, runs);
  std::printf("  without the camera:             CPU %.3f s, wall %.3f s\n", Median(plainCpu), Median(plainWall));
  std::printf("  camera %dx%d at 10 Hz:         CPU %.3f s (its thread %.3f s), wall %.3f s\n", width, height,
              Median(cpu), Median(thread), Median(wall));
  std::printf(
      "  ratio: CPU %.2f, wall %.2f (goal <= 1.5); %lld pictures, %.2f ms of CPU and %.2f ms of wall a picture\n",
      Median(cpu) / Median(plainCpu), Median(wall) / Median(plainWall), pictures,
      (Median(cpu) - Median(plainCpu)) / double(pictures) * 1e3,
      (Median(wall) - Median(plainWall)) / double(pictures) * 1e3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("What a lidar and eight range finders add to a run's cost.", "sensor-cost-bench");
  vorlix::cli::SetUp(app);
  TWorldRequest request;
  request.worldPath = "worlds/arena.json";
  double seconds = 60;
  int runs = 3;
  app.add_option("--world", request.worldPath, "The world file to drive in")->type_name("FILE")->capture_default_str();
  app.add_option("--seconds", seconds, "Simulated seconds of each run")
      ->check(CLI::Range(0.1, 36000.0).description(""))
      ->capture_default_str();
  app.add_option("--runs", runs, "Runs of each kind")->check(CLI::Range(1, 100).description(""))->capture_default_str();
  bool noCompare = false;
  app.add_flag("--no-compare", noCompare, "Leave out the comparison of ray casts with Bullet's rayTest");
  std::string camera;
  app.add_option("--camera", camera, "Measure a camera of this size at 10 Hz instead of the lidar and ranges")
      ->type_name("WxH")
      ->check([](const std::string& text) {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        return std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && x == 'x' && w >= 1 && h >= 1 &&
                       w <= 4096 && h <= 4096
                   ? std::string()
                   : std::string("expected WxH, each 1 to 4096");
      });
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  try {
    if (!camera.empty()) {
      int width = 0, height = 0;
      std::sscanf(camera.c_str(), "%dx%d", &width, &height);
      return CameraBench(request, seconds, runs, width, height);
    }
    return Bench(request, seconds, runs, !noCompare);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sensor-cost-bench: %s\n", e.what());
    return 1;
  }
}
