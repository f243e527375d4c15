#pragma once
// A robot read from URDF (through urdfdom): the two wheels, the ball casters, the hull and the
// masses of a two-wheeled differential-drive robot, in the robot frame of a robot file.
//
// Axes: the URDF's +x is the robot's forward (the robot frame's -X) and its +z is up (+Y), so a
// URDF point (x, y, z) is (-x, z, y) in the robot frame, a rotation; the frame's origin lies on the
// ground under the base link's origin, halfway between the wheels. Lengths and masses are taken as
// given (one unit is one metre, one kilogram).
//
// Wheels: the two continuous or revolute joints whose child links collide as a cylinder or a mesh;
// the one at -y is wheel 0 (the robot frame's -Z), the one at +y wheel 1. Casters: links on fixed
// joints whose collision is a sphere (or a box no larger than a wheel, taken as a ball: a guess).
// Hull: the convex hull of every collision of the base link and of the links fixed to it (boxes,
// cylinders, spheres and meshes merged into one set of points). Chassis mass, centre of mass and
// inertia: those of the same links together. Mesh paths: "package://PKG/REST" is looked for as
// REST in the URDF's folder and each folder above it (up to three), then as PKG/REST and REST in
// each package path; a relative path in the URDF's folder, then in each package path; file:// and
// absolute paths as given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "world/RobotDescription.h"

// Larger URDF files are refused before they are read.
inline constexpr std::uintmax_t kMaxUrdfFileSize = 16u << 20;
// More links than this are refused before the robot is built.
inline constexpr std::size_t kMostUrdfLinks = 1000;
// Elements nested deeper than this are refused before the XML is parsed (the XML reader recurses
// once per level; a URDF needs 5).
inline constexpr int kDeepestUrdfNesting = 32;

// What the reader had to guess or leave out, and which link (or joint) it concerns.
struct TUrdfGuess {
  std::string link;
  std::string guess;
  bool operator==(const TUrdfGuess&) const = default;
};

struct TUrdfRobot {
  TRobotDescription description;
  std::vector<TUrdfGuess> guesses;
};

// Whether a robot file's path names a URDF (it ends in ".urdf", in any case).
bool IsUrdfPath(const std::string& path);

// Reads a URDF's text. sourceName names it in messages; folder is the URDF's own folder (empty: the
// current one); packagePaths are the further folders where meshes are looked for. Throws
// vorlix::Exception "SOURCE: link "NAME": ELEMENT: ..." (or joint, or the file alone).
TUrdfRobot ReadUrdfRobot(std::string_view xml, const std::string& sourceName, const std::string& folder,
                         const std::vector<std::string>& packagePaths);
// Reads the URDF at path (at most kMaxUrdfFileSize bytes); its messages name the path.
TUrdfRobot LoadUrdfRobot(const std::string& path, const std::vector<std::string>& packagePaths);

// The package paths that LoadRobotDescription gives the URDF reader (the programs' --package-path);
// empty unless set. Set before robots are loaded.
void SetRobotPackagePaths(std::vector<std::string> paths);
const std::vector<std::string>& RobotPackagePaths();
// Splits a colon-separated list of folders, leaving out empty entries.
std::vector<std::string> SplitPackagePaths(const std::string& list);
