#pragma once
// What the picture of a run shows besides the run's own columns, given as data by whoever knows
// the world the run was made in: the footprints of its static bodies seen from above (x to the
// right, z down), what each robot's and each moving body's track needs to know of it, and the
// clock. Plain structs, to be filled from outside.
#include <QColor>
#include <string>
#include <variant>
#include <vector>

// A point of the ground plane: x and z of the world (y is up).
struct TPlanePoint {
  double x = 0;
  double z = 0;
};

struct TFootprintCircle {
  TPlanePoint centre;
  double radius = 0;
};

// A box seen from above: width along its own x axis, depth along its own z axis, turned by angle
// degrees about +Y as a TurnAngle turns it (right-handed: its own x axis points along
// (cos angle, -sin angle) in (x, z)).
struct TFootprintRectangle {
  TPlanePoint centre;
  double width = 0;
  double depth = 0;
  double angle = 0;
};

// The union of closed outlines, each of three points or more in either turning sense: a mesh's
// convex hull as one outline, or a concave mesh as one outline per triangle.
struct TFootprintPolygon {
  std::vector<std::vector<TPlanePoint>> outlines;
};

struct TFootprint {
  std::variant<TFootprintCircle, TFootprintRectangle, TFootprintPolygon> shape;
  QColor fill;       // the object's diffuse colour
  std::string name;  // in the legend when not empty
};

// A robot of the run, by the prefix of its columns.
struct TPlotRobot {
  std::string name;        // "" for the first robot's unprefixed columns, NAME for NAME_chassis_x ...
  double wheelsWidth = 0;  // the robot's tyres: each wheel's path is drawn as a track this wide
  double rimSpeed = 25;    // R x w, units per simulated second: what the chassis can go
};

// A moving body of the run, by the prefix of its columns (its log name).
struct TPlotBody {
  std::string name;
  double radius = 0;  // its outline, drawn where it started and where it ended; 0: none
};

struct TPlotScene {
  // Drawn in this order, each over the ones before.
  std::vector<TFootprint> footprints;
  // A robot or body of the run that is not listed here is drawn with the defaults above.
  std::vector<TPlotRobot> robots;
  std::vector<TPlotBody> bodies;
  double timeScale = 1;  // simulated seconds per second of the run's time, for the speed
};

// The colours of the picture, for those who look at its pixels. The first robot's tracks and the
// first body's have these; further robots and bodies take the palettes' next colours in turn.
namespace plotcolour {
inline const QColor kGround{204, 251, 107};
inline const QColor kPillar{120, 120, 120};
inline const QColor kChassis{0, 60, 170};
inline const QColor kWheel0{210, 30, 30};
inline const QColor kWheel1{240, 130, 0};
inline const QColor kBall{150, 40, 170};

struct TRobotColours {
  QColor chassis, wheel0, wheel1;
};
// Apart from each other and from the ground by a sum of at least 90 over red, green and blue.
inline const TRobotColours kRobots[] = {{kChassis, kWheel0, kWheel1},
                                        {{0, 120, 110}, {200, 0, 120}, {140, 90, 30}},
                                        {{40, 40, 40}, {110, 110, 240}, {190, 190, 0}},
                                        {{120, 0, 50}, {0, 200, 170}, {90, 140, 0}}};
inline const QColor kBodies[] = {kBall, {0, 150, 255}, {200, 120, 90}, {240, 90, 160}};

inline const TRobotColours& Robot(std::size_t index) { return kRobots[index % std::size(kRobots)]; }
inline const QColor& Body(std::size_t index) { return kBodies[index % std::size(kBodies)]; }
}  // namespace plotcolour
