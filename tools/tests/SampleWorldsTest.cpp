// The sample worlds of data/worlds/: the committed meshes and generated world files are what the
// generator writes; the meshes, read back with our reader, are closed solids of the intended shape;
// every world file is complete and starts its robots clear of everything in it.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <queue>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "scene/GLFreeForm.h"
#include "tools/SampleWorlds.h"
#include "tools/WorldMeshes.h"

namespace {

using TJson = nlohmann::json;
namespace fs = std::filesystem;

// Each committed mesh and world file read below is found under this folder; only the stored scene
// has a path of its own.
const fs::path kWorlds = VORLIX_WORLDS_DIR;

// Reads in binary mode, so line ends reach the byte comparison unchanged. A file that cannot be
// opened yields an empty string instead of an error, which then shows up as a mismatch, or as a
// parse exception in ReadJson.
std::string Committed(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TJson ReadJson(const fs::path& path) { return TJson::parse(Committed(path)); }

// Returns the mesh by value because freeForm dies with the call. The count check is an EXPECT,
// since gtest's ASSERT macros work only in functions returning void.
TMeshObject ReadMesh(const std::string& name) {
  TGLFreeForm freeForm;
  freeForm.LoadFromFile((kWorlds / "meshes" / name).string());
  EXPECT_EQ(freeForm.MeshObjects().size(), 1u) << name;
  return freeForm.MeshObjects().at(0);
}

// A mesh without vertices comes back as lo = +infinity and hi = -infinity, so a comparison with
// finite bounds fails instead of passing by chance.
std::pair<glm::vec3, glm::vec3> Bounds(const TMeshObject& mesh) {
  glm::vec3 lo(INFINITY), hi(-INFINITY);
  for (const glm::vec3& v : mesh.Vertices()) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  return {lo, hi};
}

// The corners keep the face's index order, so cross(b - a, c - a) of the result still points to
// the side from which the face runs counter-clockwise.
std::array<glm::vec3, 3> Corners(const TMeshObject& mesh, const glm::uvec3& face) {
  return {mesh.Vertices()[face.x], mesh.Vertices()[face.y], mesh.Vertices()[face.z]};
}

// Whether p lies inside the solid: the number of faces a ray from p crosses is odd. The ray's
// direction is skew to every axis, so it misses the meshes' edges.
bool InSolid(const TMeshObject& mesh, const glm::vec3& p) {
  // For each face this solves p + distance * ray = a + u * e1 + v * e2. Example: from (-46.5, 7.5,
  // 0) in the bay's back wall the ray leaves through the wall's inner face at x = -45, drifts less
  // than 2 in z and passes out of the mouth, so it crosses one face and the point is inside.
  const glm::vec3 ray = glm::normalize(glm::vec3(1.0f, 0.0123f, 0.0371f));
  int crossings = 0;
  for (const glm::uvec3& face : mesh.Faces()) {
    const auto [a, b, c] = Corners(mesh, face);
    const glm::vec3 e1 = b - a, e2 = c - a, s = glm::cross(ray, e2);
    const float det = glm::dot(e1, s);
    // A determinant near zero means that the ray runs parallel to the face, or that the face has
    // no area. Dividing by it would give meaningless u and v.
    if (std::abs(det) < 1e-9f) continue;
    const glm::vec3 t = p - a;
    const float u = glm::dot(t, s) / det;
    const glm::vec3 q = glm::cross(t, e1);
    const float v = glm::dot(ray, q) / det;
    // u, v and u + v place the hit within the triangle. The last term is the distance along the
    // ray, and only hits ahead of p count: with those behind it, a point outside a closed solid
    // and one inside would both come out even.
    if (u >= 0 && v >= 0 && u + v <= 1 && glm::dot(e2, q) / det > 0) ++crossings;
  }
  return crossings % 2 == 1;
}

// ---- The meshes ----

TEST(SampleWorlds, CommittedFilesAreWhatTheGeneratorWrites) {
  // The generator runs here in memory and its whole output is compared byte for byte, so in the
  // JSON files even a change of spacing or number format counts as out of date.
  const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
      {"meshes/bay.stl", WriteBinaryStl(MakeBayMesh())},
      {"meshes/ramp.stl", WriteBinaryStl(MakeRampMesh())},
      {"meshes/tunnel.stl", WriteBinaryStl(MakeTunnelMesh())},
      {"maze.json", Bytes(MakeMazeWorld())},
      {"crates.json", Bytes(MakeCratesWorld())},
  };
  for (const auto& [name, generated] : files) {
    EXPECT_TRUE(Bytes(Committed(kWorlds / name)) == generated)
        << "data/worlds/" << name << " is out of date: build the target update_sample_worlds and commit the file";
  }
}

// The bounds are compared exactly, which works because the mesh corners lie on a grid that float
// holds without error. The volume is compared to one part in a thousand, since it is computed from
// unrounded dimensions.
struct TMeshCase {
  const char* file;
  glm::vec3 lo, hi;
  double volume;
};

// Closed with every face counter-clockwise from outside: each edge between two corner positions is
// walked once each way, and the enclosed volume comes out positive and as designed.
TEST(SampleWorlds, MeshesAreClosedOutwardSolidsOfTheirSize) {
  const float h = RampHeight();
  const double inner = kTunnelInnerRadius, outer = kTunnelInnerRadius + kTunnelWall;
  // The arch is a ring of flat segments, not a smooth half ring. Each segment spans pi /
  // kTunnelSegments, and a triangle with two sides r at that angle has the area r * r * sin(angle)
  // / 2; the outer triangles less the inner ones give the cross-section.
  const double arch =
      0.5 * kTunnelSegments * std::sin(std::numbers::pi / kTunnelSegments) * (outer * outer - inner * inner);
  // The bay's volume is its outer rectangle less the hollow, times the height: (2208 - 1800) * 15
  // = 6120. The ramp's side view is a triangle under the 120 long slope plus a 60 long rectangle,
  // both h high. The tunnel's top of exactly 34 needs a corner at 90 degrees, which an even number
  // of segments provides.
  const TMeshCase cases[] = {
      {"bay.stl", {-48, 0, -23}, {0, 15, 23}, (48.0 * 46 - 45.0 * 40) * 15},
      {"ramp.stl", {-180, 0, -30}, {0, h, 30}, (0.5 * 120 + 60) * h * 60},
      {"tunnel.stl", {-60, 0, -34}, {0, 34, 34}, arch * kTunnelLength},
  };
  for (const TMeshCase& c : cases) {
    const TMeshObject mesh = ReadMesh(c.file);
    const auto [lo, hi] = Bounds(mesh);
    EXPECT_EQ(lo, c.lo) << c.file;
    EXPECT_EQ(hi, c.hi) << c.file;

    using TPoint = std::tuple<float, float, float>;
    // Binary STL stores three corners of its own for each triangle, so shared edges cannot be
    // relied on to show in the indices and are matched by position. The tuple supplies the
    // ordering that a map key needs, and it treats -0 and 0 as equal.
    const auto key = [](const glm::vec3& v) { return TPoint(v.x, v.y, v.z); };
    std::map<std::pair<TPoint, TPoint>, int> edges;
    double volume = 0;
    for (const glm::uvec3& face : mesh.Faces()) {
      const auto corners = Corners(mesh, face);
      for (int i = 0; i < 3; ++i) ++edges[{key(corners[i]), key(corners[(i + 1) % 3])}];
      // Each face adds the signed volume of the tetrahedron it forms with the origin. Over a
      // closed surface the parts outside the solid cancel, and faces wound inwards make the sum
      // negative, which the check against a positive volume rejects.
      volume += glm::dot(glm::dvec3(corners[0]), glm::cross(glm::dvec3(corners[1]), glm::dvec3(corners[2]))) / 6;
    }
    int open = 0;
    for (const auto& [edge, count] : edges) {
      const auto back = edges.find({edge.second, edge.first});
      // A directed edge passes only if it occurs once and its reverse occurs once. This catches
      // holes, faces wound against their neighbours and doubled faces alike.
      if (count != 1 || back == edges.end() || back->second != 1) ++open;
    }
    EXPECT_EQ(open, 0) << c.file << ": edges not shared by exactly two faces of opposite winding";
    EXPECT_NEAR(volume, c.volume, 1e-3 * c.volume) << c.file;
  }
}

// Static, the bay collides as its triangles: its inside is empty although its convex hull (the box
// over the three walls) takes it in, and it has no floor and no fourth wall at its mouth.
TEST(SampleWorlds, BayIsAHollowUOpenTowardPlusX) {
  const TMeshObject bay = ReadMesh("bay.stl");
  // The side walls fill |z| from 20 to 23 and are 15 high, so these two points lie in the middle
  // of their thickness and height. Their midpoint (-20, 7.5, 0) belongs to the convex hull but
  // lies in the hollow.
  const glm::vec3 rightWall(-20, 7.5f, -21.5f), leftWall(-20, 7.5f, 21.5f);
  EXPECT_TRUE(InSolid(bay, rightWall));
  EXPECT_TRUE(InSolid(bay, leftWall));
  EXPECT_TRUE(InSolid(bay, {-46.5f, 7.5f, 0}));  // the back wall
  EXPECT_FALSE(InSolid(bay, (rightWall + leftWall) / 2.0f)) << "a point of the hull between the walls";
  EXPECT_FALSE(InSolid(bay, {-1, 7.5f, 0})) << "the mouth";
  EXPECT_FALSE(InSolid(bay, {-22.5f, 0.5f, 0})) << "the floor";
  // The stock robot, 30 long and 27 wide over its tyres, parks with room to spare.
  for (const float x : {-44.0f, -30.0f, -14.0f})
    for (const float z : {-13.5f, 0.0f, 13.5f})
      for (const float y : {0.5f, 11.0f}) EXPECT_FALSE(InSolid(bay, {x, y, z})) << x << " " << y << " " << z;
}

TEST(SampleWorlds, RampRisesAtTenDegreesFromTheGroundToAPlateau) {
  const TMeshObject ramp = ReadMesh("ramp.stl");
  const double slope = std::tan(kRampDegrees * std::numbers::pi / 180);
  // RampHeight is rounded to 1/1024, so it may differ from the exact value by up to about 0.0005.
  EXPECT_NEAR(RampHeight(), kRampRun * slope, 1e-3);
  int slopeFaces = 0, plateauFaces = 0;
  for (const glm::uvec3& face : ramp.Faces()) {
    const auto [a, b, c] = Corners(ramp, face);
    const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    // Drops the underside, the upright end and the two sides, whose normals do not point up. What
    // remains is either level, with n.y = 1, or the slope, with n.y = cos(10 degrees), about
    // 0.985.
    if (n.y <= 1e-4f) continue;
    if (n.y > 1 - 1e-6f) {
      ++plateauFaces;
      for (const glm::vec3& v : {a, b, c}) EXPECT_LE(v.x, -kRampRun + 1e-4f) << "the plateau starts at the slope's top";
      continue;
    }
    ++slopeFaces;
    // Facing up and toward +X: it climbs toward -X, the robot's forward.
    EXPECT_GT(n.x, 0.0f);
    // The angle between a face's normal and the vertical equals the angle between the face and the
    // ground.
    EXPECT_NEAR(std::acos(double(n.y)) * 180 / std::numbers::pi, kRampDegrees, 0.01);
  }
  // Slope and plateau are each one rectangle, hence two triangles.
  EXPECT_EQ(slopeFaces, 2);
  EXPECT_EQ(plateauFaces, 2);
  // The foot is an edge on the ground: a wheel meets no lip there.
  for (const glm::vec3& v : ramp.Vertices())
    if (v.x == 0.0f) {
      EXPECT_EQ(v.y, 0.0f);
    }
  // At x = -60 the surface is 60 * tan(10 degrees), about 10.58, above the ground, so the two
  // points lie half a unit below and above it.
  EXPECT_TRUE(InSolid(ramp, {-60, float(60 * slope) - 0.5f, 0}));
  EXPECT_FALSE(InSolid(ramp, {-60, float(60 * slope) + 0.5f, 0}));
}

TEST(SampleWorlds, TunnelLetsTheRobotThrough) {
  const TMeshObject tunnel = ReadMesh("tunnel.stl");
  EXPECT_TRUE(InSolid(tunnel, {-30, 0.5f, 32}));  // a foot
  EXPECT_TRUE(InSolid(tunnel, {-30, 32, 0}));     // the crown
  // The farthest of these points from the tunnel's axis is |z| = 25 at y = 11, a distance of about
  // 27.3, which the bore has to exceed.
  for (const float x : {-59.0f, -30.0f, -1.0f})
    for (const float z : {-25.0f, -13.5f, 0.0f, 13.5f, 25.0f})
      for (const float y : {0.5f, 11.0f}) EXPECT_FALSE(InSolid(tunnel, {x, y, z})) << x << " " << y << " " << z;
}

// ---- The world files ----

// The ground plane's outline of what stands on it: a convex polygon, counter-clockwise in (x, z).
using TOutline = std::vector<glm::dvec2>;

// In the returned points, y holds the world's z. The corners go round counter-clockwise for any
// turn, as u and w stay perpendicular and keep their handedness.
TOutline Rectangle(double x, double z, double halfX, double halfZ, double turnDegrees) {
  // A turn about +Y carries the local X axis (1, 0, 0) to (cos, 0, -sin).
  const double t = turnDegrees * std::numbers::pi / 180;
  // Example: a turn of 90 degrees gives u = (0, -1) and w = (1, 0), so a box with halfX 5 and
  // halfZ 1 covers x -1..1 and z -5..5.
  const glm::dvec2 u(std::cos(t), -std::sin(t)), w(std::sin(t), std::cos(t));
  const glm::dvec2 c(x, z);
  return {c - halfX * u - halfZ * w, c + halfX * u - halfZ * w, c + halfX * u + halfZ * w, c - halfX * u + halfZ * w};
}

// A circle, as the polygon around it.
TOutline Circle(double x, double z, double r) {
  TOutline outline;
  constexpr int kSides = 16;
  // Dividing by the cosine puts the middle of each side on the circle and the corners just outside
  // it, at about 10.2 for a radius of 10. The outline therefore covers the whole circle, and an
  // overlap test errs towards reporting one.
  const double around = r / std::cos(std::numbers::pi / kSides);
  for (int i = 0; i < kSides; ++i) {
    const double a = 2 * std::numbers::pi * i / kSides;
    outline.emplace_back(x + around * std::cos(a), z + around * std::sin(a));
  }
  return outline;
}

// Convex outlines overlap unless an edge direction of one separates them (touching is apart).
bool Overlap(const TOutline& a, const TOutline& b) {
  for (const TOutline* outline : {&a, &b}) {
    for (std::size_t i = 0; i < outline->size(); ++i) {
      const glm::dvec2 edge = (*outline)[(i + 1) % outline->size()] - (*outline)[i];
      // Both outlines are projected onto this normal, and a gap between the two ranges proves them
      // apart. For convex shapes the edge normals of both are the only directions that need
      // trying; a concave outline could be reported as overlapping when it is not.
      const glm::dvec2 normal(-edge.y, edge.x);
      double loA = INFINITY, hiA = -INFINITY, loB = INFINITY, hiB = -INFINITY;
      for (const glm::dvec2& p : a) loA = std::min(loA, glm::dot(p, normal)), hiA = std::max(hiA, glm::dot(p, normal));
      for (const glm::dvec2& p : b) loB = std::min(loB, glm::dot(p, normal)), hiB = std::max(hiB, glm::dot(p, normal));
      // Two boxes that share a side have hiA equal to loB and count as apart; the small margin
      // keeps rounding from turning such contact into an overlap.
      if (hiA <= loB + 1e-9 || hiB <= loA + 1e-9) return false;
    }
  }
  return true;
}

glm::dvec3 Vec(const TJson& value) { return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>()}; }

// A scene object as it stands in the world (no sample turns a parent, so positions add up).
struct TPlaced {
  std::string name;
  // Points into the parsed JSON and does not own it, so the document passed to Placed must outlive
  // the list.
  const TJson* settings;
  glm::dvec3 position;
  double bottom = 0, top = 0;
  std::optional<TOutline> outline;  // for the objects that take up room
};

// Flattens the object tree, each parent directly before its descendants. The recursion passes the
// parent's world position as origin, so a child at (1, 0, 0) under a parent at (10, 0, 0) is
// placed at x = 11. Classes other than the four handled here, such as cameras, get no outline but
// are still listed.
std::vector<TPlaced> Placed(const TJson& objects, const fs::path& folder, const glm::dvec3& origin = {}) {
  std::vector<TPlaced> placed;
  for (const TJson& o : objects) {
    TPlaced p{o["Name"], &o, origin + (o.contains("Position") ? Vec(o["Position"]) : glm::dvec3(0)), 0, 0, {}};
    const double turn = o.value("TurnAngle", 0.0);
    const std::string kind = o["Class"];
    if (kind == "TGLCube") {
      // Position is the centre of the cube, cylinder or sphere, so half the height, or the radius,
      // lies on either side of it.
      p.bottom = p.position.y - o["CubeHeight"].get<double>() / 2;
      p.top = p.position.y + o["CubeHeight"].get<double>() / 2;
      p.outline = Rectangle(p.position.x, p.position.z, o["CubeWidth"].get<double>() / 2,
                            o["CubeDepth"].get<double>() / 2, turn);
    } else if (kind == "TGLCylinder") {
      p.bottom = p.position.y - o["Height"].get<double>() / 2;
      p.top = p.position.y + o["Height"].get<double>() / 2;
      // A cone or a tapered cylinder takes up the room of its wider end.
      p.outline =
          Circle(p.position.x, p.position.z, std::max(o["TopRadius"].get<double>(), o["BottomRadius"].get<double>()));
    } else if (kind == "TGLSphere") {
      p.bottom = p.position.y - o["Radius"].get<double>();
      p.top = p.position.y + o["Radius"].get<double>();
      p.outline = Circle(p.position.x, p.position.z, o["Radius"]);
    } else if (kind == "TGLFreeForm") {
      // A mesh need not be centred on its origin: the bay reaches from x = -48 to 0, so its
      // rectangle is centred 24 behind its position. The rectangle covers the full bounds, so
      // hollows count as occupied and a robot starting inside a bay would be reported as
      // overlapping.
      TGLFreeForm freeForm;
      freeForm.LoadFromFile((folder / o["MeshFile"].get<std::string>()).string());
      const auto [lo, hi] = Bounds(freeForm.MeshObjects().at(0));
      p.bottom = p.position.y + lo.y;
      p.top = p.position.y + hi.y;
      p.outline = Rectangle(p.position.x + (lo.x + hi.x) / 2, p.position.z + (lo.z + hi.z) / 2, (hi.x - lo.x) / 2,
                            (hi.z - lo.z) / 2, 0);
    }
    placed.push_back(p);
    if (o.contains("Children")) {
      std::vector<TPlaced> children = Placed(o["Children"], folder, p.position);
      placed.insert(placed.end(), children.begin(), children.end());
    }
  }
  return placed;
}

// The stock robot where a world starts it: x -16..8 (hull, tyres to 8), z -13.5..13.5 (tyres) in
// its frame, with a unit to spare.
TOutline RobotOutline(const TJson& robot) {
  const glm::dvec3 p = robot.contains("Position") ? Vec(robot["Position"]) : glm::dvec3(0);
  const double t = robot.value("TurnAngle", 0.0) * std::numbers::pi / 180;
  const glm::dvec2 u(std::cos(t), -std::sin(t)), w(std::sin(t), std::cos(t));
  const glm::dvec2 c = glm::dvec2(p.x, p.z) - 4.0 * u;  // the middle of x -16..8
  // Half of the 24 length plus one is 13, and half of the 27 width plus one is 14.5. A robot at
  // the origin without a turn thus covers x -17..9 and z -14.5..14.5.
  return {c - 13.0 * u - 14.5 * w, c + 13.0 * u - 14.5 * w, c + 13.0 * u + 14.5 * w, c - 13.0 * u + 14.5 * w};
}

std::vector<fs::path> WorldFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kWorlds))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory iteration has no defined order; sorting gives the same sequence of checks on every
  // machine.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(SampleWorlds, EveryWorldIsCompleteAndStartsItsRobotsClear) {
  const TJson stored = ReadJson(VORLIX_STORED_SCENE_FILE);
  const std::vector<fs::path> files = WorldFiles();
  // Without a minimum, an empty or wrong folder would let the loop below pass without checking
  // anything.
  ASSERT_GE(files.size(), 8u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const TJson world = ReadJson(file);
    const std::vector<TPlaced> placed = Placed(world["Scene"]["Objects"], file.parent_path());
    std::map<std::string, const TPlaced*> byName;
    // The map keeps pointers to the elements of placed, which must not grow from here on. A
    // repeated name leaves the first entry in place and fails the check.
    for (const TPlaced& p : placed) EXPECT_TRUE(byName.emplace(p.name, &p).second) << "two objects named " << p.name;

    // The first two objects of the stored scene have to appear in each world with exactly the same
    // settings, wherever they stand in the tree.
    for (const int i : {0, 1}) {
      const TJson& light = stored["Scene"]["Objects"][i];
      ASSERT_TRUE(byName.count(light["Name"]));
      EXPECT_EQ(*byName[light["Name"]]->settings, light);
    }
    const std::string camera = world["Viewer"]["Camera"];
    ASSERT_TRUE(byName.count(camera));
    EXPECT_EQ((*byName[camera]->settings)["Class"], "TGLCamera");
    EXPECT_EQ(world["MaterialLibrary"], stored["MaterialLibrary"]);

    ASSERT_TRUE(byName.count("GLGround"));
    const TPlaced& ground = *byName["GLGround"];
    EXPECT_EQ((*ground.settings)["Body"], TJson({{"Static", true}}));
    // Puts the ground's surface at y = 0, the level that the check of each object's bottom below
    // relies on.
    EXPECT_EQ(ground.top, 0.0);
    for (const TPlaced& p : placed) {
      if (p.settings->contains("Body")) {
        const TJson& body = (*p.settings)["Body"];
        // Exactly one of Static and Mass must be given. The defaults in the next two checks stand
        // in for the absent one, so these reject only a Static that is false or a Mass that is not
        // positive.
        EXPECT_NE(body.contains("Static"), body.contains("Mass")) << p.name;
        EXPECT_EQ(body.value("Static", true), true) << p.name;
        EXPECT_GT(body.value("Mass", 1.0), 0) << p.name;
        EXPECT_TRUE(p.outline) << p.name << ": a body without a shape";
      }
      if (!p.outline || &p == &ground) continue;
      EXPECT_GE(p.bottom, 0.0 - 1e-9) << p.name << ": into the ground";
      for (const glm::dvec2& corner : *p.outline) {
        // The outline's corners have to stay within the ground's width and depth; corner.y is the
        // world's z and is therefore measured against position.z.
        EXPECT_LE(std::abs(corner.x - ground.position.x), (*ground.settings)["CubeWidth"].get<double>() / 2) << p.name;
        EXPECT_LE(std::abs(corner.y - ground.position.z), (*ground.settings)["CubeDepth"].get<double>() / 2) << p.name;
      }
    }

    // A world without a Robots entry is checked as having one robot with default settings: at the
    // origin, not turned, naming no files.
    const TJson robots = world.value("Robots", TJson::array({TJson::object()}));
    std::vector<TOutline> robotOutlines;
    for (const TJson& robot : robots) {
      for (const char* named : {"Controller", "File"}) {
        if (robot.contains(named)) {
          EXPECT_TRUE(fs::is_regular_file(file.parent_path() / robot[named].get<std::string>())) << robot;
        }
      }
      const TOutline outline = RobotOutline(robot);
      for (const TPlaced& p : placed) {
        // Heights play no part here, so an object hanging above the robot's start counts as in its
        // way too.
        if (p.outline && &p != &ground) {
          EXPECT_FALSE(Overlap(outline, *p.outline)) << robot << " and " << p.name;
        }
      }
      // Comparing with the earlier robots only covers each pair once and never sets a robot
      // against itself.
      for (const TOutline& other : robotOutlines) EXPECT_FALSE(Overlap(outline, other)) << robot;
      robotOutlines.push_back(outline);
    }
  }
}

// The stock world is the stored scene with its bodies as the bench makes them and the stock robot.
TEST(SampleWorlds, StockWorldIsTheStoredSceneWithItsBodies) {
  // The expected world is built by editing the stored scene. The name checks before each edit stop
  // the test if the order of the children changes, before a body lands on the wrong object.
  TJson expected = ReadJson(VORLIX_STORED_SCENE_FILE);
  TJson& children = expected["Scene"]["Objects"][2]["Children"];
  ASSERT_EQ(children[0]["Name"], "GLGround");
  children[0]["Body"] = {{"Static", true}};
  ASSERT_EQ(children[1]["Name"], "GLSphere1");
  children[1]["Body"] = {{"Mass", 0.2}, {"Inertia", {5.12, 5.12, 5.12}}, {"Log", "ball"}};
  ASSERT_EQ(children[2]["Name"], "GLCylinder1");
  children[2]["Body"] = {{"Static", true}};
  expected["Robots"] = {{{"Name", "robot"}}};
  // Compares parsed values, so spacing and the order of keys in the file do not matter.
  EXPECT_EQ(ReadJson(kWorlds / "stock.json"), expected);
}

TEST(SampleWorlds, CratesStandApartOnTheGroundWithOneAheadOfTheRobot) {
  const TJson world = ReadJson(kWorlds / "crates.json");
  const std::vector<TPlaced> placed = Placed(world["Scene"]["Objects"], kWorlds);
  std::vector<const TPlaced*> crates, statics;
  for (const TPlaced& p : placed) {
    if (!p.settings->contains("Body") || p.name == "GLGround") continue;
    ((*p.settings)["Body"].contains("Mass") ? crates : statics).push_back(&p);
  }
  EXPECT_EQ(int(statics.size()), kCrateRoomStatics);
  ASSERT_EQ(int(crates.size()), kCrates);
  for (const TPlaced* s : statics) EXPECT_EQ((*s->settings)["Class"], "TGLCube") << s->name;
  for (std::size_t i = 0; i < crates.size(); ++i) {
    const TJson& crate = *crates[i]->settings;
    // Log numbers follow the order of the crates in the file, from crate1. The comparison is
    // exact, so an additional setting in Body fails as well.
    EXPECT_EQ(crate["Body"], TJson({{"Mass", 2}, {"Group", "wood"}, {"Log", "crate" + std::to_string(i + 1)}}));
    for (const char* size : {"CubeWidth", "CubeHeight", "CubeDepth"}) {
      EXPECT_GE(crate[size].get<double>(), 8) << crates[i]->name;
      EXPECT_LE(crate[size].get<double>(), 10) << crates[i]->name;
    }
    EXPECT_EQ(crates[i]->bottom, 0.0) << crates[i]->name << ": not at rest on the ground";
    for (const TPlaced* s : statics)
      EXPECT_FALSE(Overlap(*crates[i]->outline, *s->outline)) << crates[i]->name << " " << s->name;
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(Overlap(*crates[i]->outline, *crates[j]->outline)) << crates[i]->name << " " << crates[j]->name;
  }
  const std::vector<TJson> pairs = {{"tyre", "wood"}, {"default", "wood"}};
  for (const TJson& pair : pairs)
    EXPECT_TRUE(std::any_of(world["Contacts"].begin(), world["Contacts"].end(), [&](const TJson& contact) {
      // JSON arrays compare in order, so a contact listing the same two groups the other way round
      // does not match.
      return contact["Groups"] == pair;
    })) << pair;

  // Driving straight ahead, the robot's front (x -16, tyres |z| <= 13.5) meets a crate before
  // anything else.
  const TOutline sweep = Rectangle(-110, 0, 94, 13.5, 0);
  std::vector<std::pair<double, std::string>> ahead;
  for (const TPlaced& p : placed)
    if (p.outline && p.name != "GLGround" && Overlap(sweep, *p.outline)) {
      double front = -INFINITY;
      // Seen from the robot, an object's nearest point is its largest x. It is stored negated so
      // that the smallest pair is the nearest object: a front at -60 becomes 60 and comes before
      // one at -90.
      for (const glm::dvec2& corner : *p.outline) front = std::max(front, corner.x);
      ahead.emplace_back(-front, p.name);
    }
  ASSERT_FALSE(ahead.empty());
  EXPECT_EQ(std::min_element(ahead.begin(), ahead.end())->second, "Crate1");
}

// The maze's plan leads from the entrance, where the robot starts, to the exit.
TEST(SampleWorlds, MazeLeadsFromTheRobotToTheExit) {
  // Cells are addressed as row, then column; whatever is not '#' can be walked through.
  const auto open = [](int row, int column) { return kMazePlan[row][column] != '#'; };
  std::vector<std::pair<int, int>> gaps;
  for (int i = 0; i < kMazePlanSize; ++i) {
    for (const int edge : {0, kMazePlanSize - 1}) {
      // An open corner of the plan would be recorded by both tests, so the count of two also
      // requires the corners to be walls.
      if (open(i, edge)) gaps.emplace_back(i, edge);
      if (open(edge, i)) gaps.emplace_back(edge, i);
    }
  }
  ASSERT_EQ(gaps.size(), 2u) << "an entrance and an exit";
  // The entrance is the gap in the last column, on the +X side where the robot waits; the other
  // gap is the exit.
  const auto entrance = *std::find_if(gaps.begin(), gaps.end(), [](auto g) { return g.second == kMazePlanSize - 1; });
  const auto exit = gaps[0] == entrance ? gaps[1] : gaps[0];

  std::vector<std::vector<bool>> seen(kMazePlanSize, std::vector<bool>(kMazePlanSize));
  std::queue<std::pair<int, int>> next;
  next.push(entrance);
  seen[entrance.first][entrance.second] = true;
  while (!next.empty()) {
    // The pair is copied because pop destroys the element that front refers to.
    const auto [row, column] = next.front();
    next.pop();
    for (const auto& [dr, dc] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      const int r = row + dr, c = column + dc;
      if (r < 0 || c < 0 || r >= kMazePlanSize || c >= kMazePlanSize || seen[r][c] || !open(r, c)) continue;
      // Marked when queued rather than when visited, so each cell enters the queue at most once
      // and the search ends even if the maze has loops.
      seen[r][c] = true;
      next.push({r, c});
    }
  }
  EXPECT_TRUE(seen[exit.first][exit.second]);

  // The robot stands outside the entrance, on its cell row's middle line, facing in (-X).
  const TJson robot = ReadJson(kWorlds / "maze.json")["Robots"][0];
  // One plan row is half a maze cell, and the middle row lies at z = 0; the row after it is at
  // kMazeCell / 2.
  EXPECT_EQ(robot["Position"][2].get<double>(), (entrance.first - kMazePlanSize / 2) * kMazeCell / 2);
  // The robot's front is 16 ahead of its position, and even that must lie beyond the outer face of
  // the wall at 2.5 cells plus half a wall's thickness.
  EXPECT_GT(robot["Position"][0].get<double>() - 16, 2.5 * kMazeCell + kMazeWall / 2);
  EXPECT_EQ(robot.value("TurnAngle", 0.0), 0.0);
}

}  // namespace
