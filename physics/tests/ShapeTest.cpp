// Each shape's world box and its outline faces, with the offsets the bench uses.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// Checks the geometry the engine reports for each kind of shape: the world-space bounding box and
// the polygons of the outline. A case pairs a shape factory and a pose with the box expected
// there, and one parameterised test places the shape as a body, gathers its faces through Outline
// and checks box, winding and extent. Further tests limit how finely round shapes are divided, and
// check that convex hulls merge coplanar faces, keep the input points exactly and refuse clouds
// without volume.
struct TShapeCase {
  std::string name;
  std::function<NewtonCollision*(NewtonWorld*)> make;
  TMatrix pose;
  // The expected corners in world space, with the pose already applied.
  TVec3 min, max;
  int minFaces;  // at least this many faces
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// failures then show the case's name instead of its raw bytes.
void PrintTo(const TShapeCase& c, std::ostream* os) { *os << c.name; }

using TFaces = std::vector<std::vector<TVec3>>;
// The body's outline faces, as NewtonBodyForEachPolygonDo hands them to a callback.
TFaces Outline(const NewtonBody* body) {
  TFaces faces;
  NewtonBodyForEachPolygonDo(
      body,
      [](NewtonBody*, int count, const float* v, void* context) {
        std::vector<TVec3> face;
        // The corners arrive as packed x, y, z triples, so corner i starts at v[3 * i].
        for (int i = 0; i < count; ++i) face.push_back({v[3 * i], v[3 * i + 1], v[3 * i + 2]});
        static_cast<TFaces*>(context)->push_back(face);
      },
      &faces);
  return faces;
}

TVec3 Sub(const TVec3& a, const TVec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// Right-handed: X cross Y gives Z, so a face that runs counter-clockwise seen from outside gets an
// outward normal.
TVec3 Cross(const TVec3& a, const TVec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const TVec3& a, const TVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Turns the X axis, along which the engine's cylinders lie, onto Y, so that a cylinder stands
// upright.
const TMatrix kQuarterTurnAboutZ = Rotation(2, float(M_PI / 2));

class Shapes : public ::testing::TestWithParam<TShapeCase> {};

TEST_P(Shapes, BoxAndOutlineMatchTheShapeAtItsPose) {
  const TShapeCase& c = GetParam();
  TWorldPtr world = MakeWorld();
  // No mass is given, so the body is static and stays exactly at the pose.
  NewtonBody* body = MakeBody(world.get(), c.make(world.get()), c.pose);
  float p0[3], p1[3];
  NewtonBodyGetAABB(body, p0, p1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(p0[i], c.min[i], 1e-4f) << "axis " << i;
    EXPECT_NEAR(p1[i], c.max[i], 1e-4f) << "axis " << i;
  }

  const TFaces faces = Outline(body);
  // Stops the test here if there are too few faces; with an empty outline the loop below would
  // check nothing.
  ASSERT_GE(int(faces.size()), c.minFaces);
  // Starts inside out, so that the first corner replaces both limits on every axis.
  TVec3 seenMin{1e9f, 1e9f, 1e9f}, seenMax{-1e9f, -1e9f, -1e9f};
  // Each shape is convex and fills its box evenly about the middle, so this point is inside and
  // can tell outward from inward.
  const TVec3 centre{(c.min[0] + c.max[0]) / 2, (c.min[1] + c.max[1]) / 2, (c.min[2] + c.max[2]) / 2};
  for (const auto& face : faces) {
    ASSERT_GE(face.size(), 3u);
    // In order around a flat convex face: every corner turns the same way, about the outward normal.
    const TVec3 normal = Cross(Sub(face[1], face[0]), Sub(face[2], face[1]));
    // The indices wrap round, so the corners at the end of the list are tested against those at
    // its start: in a quad, i = 3 takes corners 3, 0 and 1.
    for (size_t i = 0; i < face.size(); ++i) {
      const TVec3& a = face[i];
      const TVec3& b = face[(i + 1) % face.size()];
      const TVec3& d = face[(i + 2) % face.size()];
      // The small negative limit leaves room for rounding and for corners on a straight line,
      // where the cross product is about zero.
      EXPECT_GE(Dot(Cross(Sub(b, a), Sub(d, b)), normal), -1e-3f);
      for (int k = 0; k < 3; ++k) {
        seenMin[k] = std::min(seenMin[k], a[k]);
        seenMax[k] = std::max(seenMax[k], a[k]);
      }
    }
    EXPECT_GT(Dot(normal, Sub(face[0], centre)), 0) << "faces wind outward";
  }
  for (int k = 0; k < 3; ++k) {  // the outline fills the box (tessellation may cut corners a little)
    // The slack is 2% of the extent: for the ball, 16 across, a limit may be off by 0.32.
    EXPECT_NEAR(seenMin[k], c.min[k], 0.02f * (c.max[k] - c.min[k]));
    EXPECT_NEAR(seenMax[k], c.max[k], 0.02f * (c.max[k] - c.min[k]));
  }
}

// Outlines of round shapes are drawn every frame: edges of about the length the ball's 24 slices
// give (2 x 8 sin 7.5 degrees = 2.09), so that they look round, and no finer, so that a caster a
// few pixels across is not hundreds of lines; a huge sphere keeps the ball's 24 slices.
TEST(RoundOutlines, HaveEdgesOfAboutTheBallsLengthWhateverTheSize) {
  struct TRound {
    const char* name;
    std::function<NewtonCollision*(NewtonWorld*)> make;
    size_t mostFaces;
    float longestEdge;
  };
  // The two limits work against each other: a coarser outline breaks the edge length, a finer one
  // the face count. At radius 5, 16 slices give edges of 2 x 5 sin 11.25 degrees = 1.95, below
  // 2.1; at radius 100, 24 slices give 2 x 100 sin 7.5 degrees = 26.1, below 26.2.
  const TRound rounds[] = {
      {"caster", [](NewtonWorld* w) { return NewtonCreateSphere(w, 1, 1, 1, nullptr); }, 12 * 6, 2.1f},
      {"ball", [](NewtonWorld* w) { return NewtonCreateSphere(w, 8, 8, 8, nullptr); }, 24 * 12, 2.1f},
      {"pillar", [](NewtonWorld* w) { return NewtonCreateCylinder(w, 5, 2, nullptr); }, 16 + 2, 2.1f},
      {"wheel", [](NewtonWorld* w) { return NewtonCreateChamferCylinder(w, 5, 2, nullptr); }, 16 * 6 + 2, 2.1f},
      {"huge ball", [](NewtonWorld* w) { return NewtonCreateSphere(w, 100, 100, 100, nullptr); }, 24 * 12, 26.2f},
  };
  for (const TRound& round : rounds) {
    TWorldPtr world = MakeWorld();
    NewtonBody* body = MakeBody(world.get(), round.make(world.get()), Identity());
    const TFaces faces = Outline(body);
    float longest = 0;
    for (const auto& face : faces)
      for (size_t i = 0; i < face.size(); ++i) {
        // The modulo includes the closing edge from the last corner back to the first.
        const TVec3 edge = Sub(face[(i + 1) % face.size()], face[i]);
        longest = std::max(longest, std::sqrt(Dot(edge, edge)));
      }
    EXPECT_LE(faces.size(), round.mostFaces) << round.name;
    EXPECT_LT(longest, round.longestEdge) << round.name;
  }
}

// A 2 x 4 x 6 box with one corner at the origin, as packed triples. The three bits of i choose the
// low or high end of x, y and z: i = 5, binary 101, gives (2, 0, 6).
std::vector<float> CubeCloud() {
  std::vector<float> points;
  for (int i = 0; i < 8; ++i)
    points.insert(points.end(), {float(i & 1) * 2, float(i >> 1 & 1) * 4, float(i >> 2 & 1) * 6});
  points.insert(points.end(), {1, 2, 3});  // an inner point is not part of the hull
  return points;
}

// The expected boxes follow from size, turn and offset. BoxTurned: a quarter turn about Y swaps
// the 2 and the 6, so the half extents are 3, 2, 1, and about the centre (1, 1, 1) that gives (-2,
// -1, 0) to (4, 3, 2). The wheel is turned twice, from X to Y by its own matrix and from Y to Z by
// the body's pose. The last lambda makes test names of the case names, so these must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryShape, Shapes,
    ::testing::Values(
        TShapeCase{"Box",
                   [](NewtonWorld* w) { return NewtonCreateBox(w, 500, 10, 500, nullptr); },
                   Translation(0, -5, 0),
                   {-250, -10, -250},
                   {250, 0, 250},
                   6},
        TShapeCase{"BoxTurned",
                   [](NewtonWorld* w) { return NewtonCreateBox(w, 2, 4, 6, nullptr); },
                   Rotation(1, float(M_PI / 2), 1, 1, 1),
                   {-2, -1, 0},
                   {4, 3, 2},
                   6},
        TShapeCase{"Sphere",
                   [](NewtonWorld* w) { return NewtonCreateSphere(w, 8, 8, 8, nullptr); },
                   Translation(40, 10, 0),
                   {32, 2, -8},
                   {48, 18, 8},
                   100},
        TShapeCase{"Ellipsoid",
                   [](NewtonWorld* w) { return NewtonCreateSphere(w, 1, 2, 3, nullptr); },
                   Identity(),
                   {-1, -2, -3},
                   {1, 2, 3},
                   20},
        TShapeCase{"PillarCylinderStandsUpright",
                   [](NewtonWorld* w) { return NewtonCreateCylinder(w, 5, 2, kQuarterTurnAboutZ.data()); },
                   Translation(40, 1, 0),
                   {35, 0, -5},
                   {45, 2, 5},
                   18},
        TShapeCase{"WheelChamferCylinderLiesAlongZ",
                   [](NewtonWorld* w) { return NewtonCreateChamferCylinder(w, 5, 2, kQuarterTurnAboutZ.data()); },
                   Rotation(0, float(M_PI / 2), 3, 5, 12.5f),
                   {-2, 0, 11.5f},
                   {8, 10, 13.5f},
                   20},
        TShapeCase{"ConvexHullOfAPointCloud",
                   [](NewtonWorld* w) {
                     // Held in a local so that the points outlive the call that reads them. Its 27
                     // floats are 9 points, 12 bytes apart.
                     const auto cloud = CubeCloud();
                     return NewtonCreateConvexHull(w, int(cloud.size() / 3), cloud.data(), 12, nullptr);
                   },
                   Translation(-2, 3, 0),
                   {-2, 3, 0},
                   {0, 7, 6},
                   6}),
    [](const auto& info) { return info.param.name; });

TEST(TConvexHull, ReportsItsOwnFacesAndReadsPointsWithAStride) {
  TWorldPtr world = MakeWorld();
  struct TPoint {
    float x, y, z, pad;
  };
  std::vector<TPoint> points;
  // The 99 sits in the padding: were the stride ignored, it would be read as a coordinate and the
  // hull would no longer be a unit cube.
  for (int i = 0; i < 8; ++i) points.push_back({float(i & 1), float(i >> 1 & 1), float(i >> 2 & 1), 99});
  NewtonBody* body =
      MakeBody(world.get(), NewtonCreateConvexHull(world.get(), 8, &points[0].x, sizeof(TPoint), nullptr), Identity());
  const TFaces faces = Outline(body);
  EXPECT_EQ(faces.size(), 6u);  // coplanar triangles merged into the cube's six quads
  for (const auto& face : faces) EXPECT_EQ(face.size(), 4u);
}

// Extremes between the steps of the hull computer's grid (about 1/10216 of each extent): the hull's
// box and every corner of its outline are the cloud's own points, not points snapped inward.
TEST(TConvexHull, KeepsTheCloudsOwnPoints) {
  TWorldPtr world = MakeWorld();
  std::vector<float> cloud;
  for (int i = 0; i < 8; ++i)
    cloud.insert(cloud.end(), {i & 1 ? 3.1234567f : -2.7654321f, i >> 1 & 1 ? 1.8000123f : 0.0000731f,
                               i >> 2 & 1 ? 28.3456789f : -28.3543211f});
  // It lies about 0.00008 below the top z face, while a grid step on that axis is 56.7 / 10216 =
  // 0.0055, so the grid alone cannot tell the two apart.
  cloud.insert(cloud.end(), {0.1f, 0.9f, 28.3456f});  // just inside a face
  NewtonBody* body =
      MakeBody(world.get(), NewtonCreateConvexHull(world.get(), 9, cloud.data(), 12, nullptr), Identity());
  float p0[3], p1[3];
  NewtonBodyGetAABB(body, p0, p1);
  const TVec3 low{-2.7654321f, 0.0000731f, -28.3543211f}, high{3.1234567f, 1.8000123f, 28.3456789f};
  for (int k = 0; k < 3; ++k) {
    // EXPECT_FLOAT_EQ allows only a few units in the last place. A grid step in x is 5.89 / 10216
    // = 0.0006, so a snapped limit would be noticed.
    EXPECT_FLOAT_EQ(p0[k], low[k]) << "axis " << k;
    EXPECT_FLOAT_EQ(p1[k], high[k]) << "axis " << k;
  }
  const TFaces faces = Outline(body);
  EXPECT_EQ(faces.size(), 6u);
  for (const auto& face : faces)
    for (const TVec3& v : face) {
      // Compares exactly, without a tolerance: a corner that is merely near an input point fails.
      bool input = false;
      for (size_t i = 0; i + 2 < cloud.size(); i += 3)
        input = input || (v == TVec3{cloud[i], cloud[i + 1], cloud[i + 2]});
      EXPECT_TRUE(input) << v[0] << " " << v[1] << " " << v[2];
    }
}

TEST(TConvexHull, PointsWithoutVolumeMakeNoShape) {
  struct TCase {
    const char* name;
    std::vector<float> cloud;
  };
  // One case for each way to lack volume: too few points, a single place, a line, a plane along
  // the axes (y = 0 throughout) and a slanted one (x = y throughout). For the first, the count is
  // 0 and data() may be null.
  const std::vector<TCase> cases{
      {"none", {}},
      {"three", {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"all equal", {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {"on a line", {0, 0, 0, 1, 1, 1, 2, 2, 2, 5, 5, 5, -3, -3, -3}},
      {"in a plane", {0, 0, 0, 4, 0, 0, 0, 0, 6, 4, 0, 6, 2, 0, 3, 1, 0, 5}},
      {"in a tilted plane", {0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 0.5f, 0.5f, 0.25f}},
  };
  TWorldPtr world = MakeWorld();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The refusal is a null result, and the same world then takes the next case.
    EXPECT_EQ(NewtonCreateConvexHull(world.get(), int(c.cloud.size() / 3), c.cloud.data(), 12, nullptr), nullptr);
  }
}

}  // namespace
