/*
 * Gathers a run's tracks for drawing and finds the rows where it jumped. PathsOf joins the table's
 * columns with the scene's entries of the same name; DrawnTracks and Jumps both work from its
 * result, the one listing the tracks in drawing order, the other comparing each row with the one
 * before. The paths point into the table's columns instead of copying them.
 */
#include "RunPaths.h"

#include <algorithm>
#include <cmath>

namespace vxplot {

namespace {

template <class T>
const T* Named(const std::vector<T>& entries, const std::string& name) {
  // The first entry wins if a name occurs twice; the pointer is into entries.
  const auto at = std::find_if(entries.begin(), entries.end(), [&](const T& e) { return e.name == name; });
  return at == entries.end() ? nullptr : &*at;
}

}  // namespace

TRunPaths PathsOf(const TPlotScene& scene, const TRunTable& table) {
  TRunPaths paths;
  paths.time = &table.Time();
  auto track = [&](std::size_t x, std::size_t z) { return TPlaneTrack{&table.Column(x), &table.Column(z)}; };
  for (const TRunRobot& robot : table.Robots()) {
    TRobotPaths p;
    p.name = robot.name;
    p.chassis = track(robot.chassisX, robot.chassisZ);
    p.wheel0 = track(robot.wheel0X, robot.wheel0Z);
    p.wheel1 = track(robot.wheel1X, robot.wheel1Z);
    p.yaw = &table.Column(robot.yaw);
    p.tilt = &table.Column(robot.tilt);
    // The size before push_back is this robot's index, so colours follow the table's order, not
    // the scene's.
    p.colours = plotcolour::Robot(paths.robots.size());
    // A robot that the scene does not name keeps the defaults: no wheel width and a rim speed of
    // 25.
    if (const TPlotRobot* given = Named(scene.robots, robot.name)) {
      p.wheelsWidth = given->wheelsWidth;
      p.rimSpeed = given->rimSpeed;
    }
    paths.robots.push_back(p);
  }
  for (const TRunBody& body : table.Bodies()) {
    const TPlotBody* given = Named(scene.bodies, body.name);
    paths.bodies.push_back(
        {body.name, track(body.x, body.z), plotcolour::Body(paths.bodies.size()), given ? given->radius : 0});
  }
  return paths;
}

std::vector<TDrawnTrack> DrawnTracks(const TRunPaths& paths) {
  std::vector<TDrawnTrack> tracks;
  for (const TBodyPath& body : paths.bodies)
    tracks.push_back({body.path, body.colour, 2, 0, QString::fromStdString(body.name)});
  bool first = true;
  for (const TRobotPaths& robot : paths.robots) {
    // The first robot's tracks go by their parts' names; a further robot's by its own.
    const QString name = QString::fromStdString(robot.name), prefix = first ? "" : name + " ";
    tracks.push_back({robot.wheel0, robot.colours.wheel0, 2, robot.wheelsWidth, prefix + "wheel 0 (left)", first});
    tracks.push_back({robot.wheel1, robot.colours.wheel1, 2, robot.wheelsWidth, prefix + "wheel 1 (right)", first});
    tracks.push_back({robot.chassis, robot.colours.chassis, 3, 0, first ? "chassis" : name});
    first = false;
  }
  return tracks;
}

double PlaneSpeed(TPlanePoint from, TPlanePoint to, double simulatedSeconds) {
  const double distance = std::hypot(to.x - from.x, to.z - from.z);
  // Tested before the time, so two rows with the same place and time give 0, not infinity.
  if (distance == 0) return 0;
  return simulatedSeconds > 0 ? distance / simulatedSeconds : INFINITY;
}

// Ten times the fastest robot's rim speed (25 units per simulated second on the test robot), and
// a fall adds nothing across the ground; a body knocked by a robot goes slower.
std::vector<bool> Jumps(const TPlotScene& scene, const TRunPaths& paths) {
  // One limit serves all tracks, and 250 is its least value: a rim speed of 40 raises it to 400,
  // one of 10 leaves it.
  double fastestMove = 250;
  for (const TRobotPaths& robot : paths.robots) fastestMove = std::max(fastestMove, 10 * robot.rimSpeed);
  std::vector<TPlaneTrack> tracks;
  for (const TRobotPaths& robot : paths.robots) tracks.push_back(robot.chassis);
  for (const TBodyPath& body : paths.bodies) tracks.push_back(body.path);
  const std::vector<double>& time = *paths.time;
  std::vector<bool> jumps(paths.Rows(), false);
  // Row 0 has no row before it and stays false.
  for (std::size_t i = 1; i < jumps.size(); ++i) {
    // With a limit of 250 and dt = 0.02, a move of 4 units gives 200 and passes, while one of 6
    // gives 300 and is a jump. One track over the limit marks the row for all.
    const double dt = (time[i] - time[i - 1]) * scene.timeScale;
    jumps[i] = std::any_of(tracks.begin(), tracks.end(), [&](const TPlaneTrack& track) {
      return PlaneSpeed(track.At(i - 1), track.At(i), dt) > fastestMove;
    });
  }
  return jumps;
}

}  // namespace vxplot
