// Static meshes of faces (tree collisions): bodies rest on and roll over their triangles, not their
// hull; their outline and box; the rule that they stay static.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

using TFace = std::vector<TVec3>;

NewtonCollision* MakeTree(NewtonWorld* world, const std::vector<TFace>& faces) {
  NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
  NewtonTreeCollisionBeginBuild(tree);
  for (const TFace& face : faces) NewtonTreeCollisionAddFace(tree, int(face.size()), face[0].data(), 12, 0);
  NewtonTreeCollisionEndBuild(tree, 0);
  return tree;
}

// A floor of square cells (two triangles each), front side up, x and z within +-half, tilted by
// slope (radians) about Z so that it rises along +X.
std::vector<TFace> Floor(float half, float cell, float slope = 0) {
  const float c = std::cos(slope), s = std::sin(slope);
  auto at = [&](float x, float z) { return TVec3{x * c, x * s, z}; };
  std::vector<TFace> faces;
  for (float x = -half; x < half; x += cell)
    for (float z = -half; z < half; z += cell)
      faces.push_back({at(x, z), at(x, z + cell), at(x + cell, z + cell), at(x + cell, z)});
  return faces;
}

// A U-shaped bay: a floor 20 across at y = 0 between two walls 10 high at x = +-10, facing in.
std::vector<TFace> Bay() {
  return {{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}},
          {{-10, 0, -10}, {-10, 10, -10}, {-10, 10, 10}, {-10, 0, 10}},
          {{10, 0, 10}, {10, 10, 10}, {10, 10, -10}, {10, 0, -10}}};
}

struct TRestCase {
  std::string name;
  std::function<NewtonCollision*(NewtonWorld*)> make;
  float restHeight;  // of the body's origin above the floor
};
void PrintTo(const TRestCase& c, std::ostream* os) { *os << c.name; }

class TreeRest : public ::testing::TestWithParam<TRestCase> {};

// Dropped from above the arms, each shape falls between them onto the floor, where the bay's hull
// would have held it at the arms' height.
TEST_P(TreeRest, AConvexBodyFallsIntoTheBayAndRestsOnItsFloor) {
  const TRestCase& c = GetParam();
  TWorldPtr world = MakeWorld();
  MakeBody(world.get(), MakeTree(world.get(), Bay()), Identity());
  NewtonBody* body = MakeBody(world.get(), c.make(world.get()), Translation(0, 14, 0), 2, {2, 2, 2});
  Simulate(world.get(), 4);
  const TVec3 p = Position(body);
  EXPECT_NEAR(p[1], c.restHeight, 0.05f);
  EXPECT_LT(std::fabs(p[0]), 10);
  EXPECT_LT(Length(Velocity(body)), 0.05f);
}

const TMatrix kTurnAboutY = Rotation(1, 0.3f);
const float kSlabPoints[] = {-2, -1, -2, 2, -1, -2, 2, -1, 2, -2, -1, 2, -2, 1, -2, 2, 1, -2, 2, 1, 2, -2, 1, 2};

INSTANTIATE_TEST_SUITE_P(
    Shapes, TreeRest,
    ::testing::Values(
        TRestCase{"box", [](NewtonWorld* w) { return NewtonCreateBox(w, 4, 4, 4, nullptr); }, 2},
        TRestCase{"sphere", [](NewtonWorld* w) { return NewtonCreateSphere(w, 2, 2, 2, nullptr); }, 2},
        TRestCase{"cylinder", [](NewtonWorld* w) { return NewtonCreateCylinder(w, 2, 4, nullptr); }, 2},
        // A wheel: a chamfer cylinder at an offset, so in a compound as the robot's wheels are.
        TRestCase{"wheel", [](NewtonWorld* w) { return NewtonCreateChamferCylinder(w, 2, 1, kTurnAboutY.data()); }, 2},
        TRestCase{"hull", [](NewtonWorld* w) { return NewtonCreateConvexHull(w, 8, kSlabPoints, 12, nullptr); }, 1}),
    [](const auto& info) { return info.param.name; });

struct TRollCase {
  std::string name;
  float slope;     // radians
  TVec3 velocity;  // along the floor, in its tilted frame
};
void PrintTo(const TRollCase& c, std::ostream* os) { *os << c.name; }

class TreeRoll : public ::testing::TestWithParam<TRollCase> {};

// A ball rolled over a floor of many triangles crosses hundreds of edges between them: it keeps
// its height above the floor, and rolling (no slip, no bumps) keeps its energy.
TEST_P(TreeRoll, ABallRollsOverTheEdgesBetweenTrianglesWithoutBumping) {
  const TRollCase& c = GetParam();
  TWorldPtr world = MakeWorld();
  MakeBody(world.get(), MakeTree(world.get(), Floor(40, 2, c.slope)), Identity());
  const float r = 1, mass = 1, inertia = 0.4f * mass * r * r;
  const float cs = std::cos(c.slope), sn = std::sin(c.slope);
  auto world3 = [&](const TVec3& v) { return TVec3{v[0] * cs - v[1] * sn, v[0] * sn + v[1] * cs, v[2]}; };
  const TVec3 start = world3({-30, r, 0.3f});
  NewtonBody* ball = MakeBody(world.get(), NewtonCreateSphere(world.get(), r, r, r, nullptr),
                              Translation(start[0], start[1], start[2]), mass, {inertia, inertia, inertia});
  const TVec3 v = world3(c.velocity);
  const TVec3 normal = world3({0, 1, 0});
  // Rolling: omega = normal x v / r.
  const TVec3 w{(normal[1] * v[2] - normal[2] * v[1]) / r, (normal[2] * v[0] - normal[0] * v[2]) / r,
                (normal[0] * v[1] - normal[1] * v[0]) / r};
  NewtonBodySetVelocity(ball, v.data());
  NewtonBodySetOmega(ball, w.data());
  auto height = [&] {
    const TVec3 p = Position(ball);
    return p[0] * normal[0] + p[1] * normal[1] + p[2] * normal[2];
  };
  auto energy = [&] {
    const float speed = Length(Velocity(ball)), spin = Length(Omega(ball));
    return 0.5f * mass * speed * speed + 0.5f * inertia * spin * spin + mass * 9.81f * Position(ball)[1];
  };
  Simulate(world.get(), 0.2f);  // let the contact settle
  const float h0 = height(), e0 = energy();
  float lowest = h0, highest = h0, least = e0, most = e0;
  for (int i = 0; i < 300; ++i) {
    NewtonUpdate(world.get(), 0.01f);
    lowest = std::min(lowest, height());
    highest = std::max(highest, height());
    least = std::min(least, energy());
    most = std::max(most, energy());
  }
  EXPECT_GT(Position(ball)[0] * cs, start[0] * cs + 15) << "it rolled on";
  EXPECT_LT(highest - lowest, 2e-3f);
  EXPECT_LT((most - least) / e0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Floors, TreeRoll,
                         ::testing::Values(TRollCase{"flat_along_the_rows", 0, {8, 0, 0}},
                                           TRollCase{"flat_across_the_diagonals", 0, {8, 0, 3}},
                                           TRollCase{"up_a_ten_degree_wedge", float(10 * M_PI / 180), {12, 0, 2}}),
                         [](const auto& info) { return info.param.name; });

// The cart's chamfer-cylinder wheels, in compounds on an articulation, stand and roll on a mesh as
// they do on a box.
TEST(TreeCollision, TheCartsWheelsStandAndRollOnAMeshFloor) {
  TWorldPtr world = MakeWorld();
  MakeBody(world.get(), MakeTree(world.get(), Floor(60, 3)), Identity());
  TCart cart = MakeCart(world.get());
  Simulate(world.get(), 1);
  for (NewtonBody* wheel : cart.wheels) EXPECT_NEAR(Position(wheel)[1], 5, 0.01f);  // radius 5
  const float push[3] = {10, 0, 0};
  NewtonBodySetVelocity(cart.chassis, push);
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 200; ++i) {
    NewtonUpdate(world.get(), 0.01f);
    for (NewtonBody* wheel : cart.wheels) {
      lowest = std::min(lowest, Position(wheel)[1]);
      highest = std::max(highest, Position(wheel)[1]);
    }
  }
  EXPECT_GT(Position(cart.chassis)[0], 5);
  EXPECT_NEAR(lowest, 5, 0.01f);
  EXPECT_LT(highest - lowest, 5e-3f);
}

// The mesh's contacts take the friction of the bodies' material pair: a crate on a 20-degree slope
// of triangles holds with friction 1 (above tan 20 degrees) and slides with 0.1.
TEST(TreeCollision, ContactsTakeTheFrictionOfTheMaterialPair) {
  const float slope = float(20 * M_PI / 180);
  for (const float friction : {1.0f, 0.1f}) {
    SCOPED_TRACE(friction);
    TWorldPtr world = MakeWorld();
    NewtonBody* ramp = MakeBody(world.get(), MakeTree(world.get(), Floor(20, 4, slope)), Identity());
    NewtonBody* crate = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr),
                                 Rotation(2, slope, -std::sin(slope), std::cos(slope), 0), 2, {1.3f, 1.3f, 1.3f});
    const int rampGroup = NewtonMaterialCreateGroupID(world.get());
    NewtonBodySetMaterialGroupID(ramp, rampGroup);
    NewtonMaterialSetDefaultFriction(world.get(), rampGroup, 0, friction, friction);
    Simulate(world.get(), 1);
    const float slid = Distance(Position(crate), {-std::sin(slope), std::cos(slope), 0});
    if (friction > std::tan(slope))
      EXPECT_LT(slid, 0.05f);
    else
      EXPECT_GT(slid, 1);
  }
}

using TFaces = std::vector<std::vector<TVec3>>;
void CollectFace(NewtonBody*, int count, const float* v, void* context) {
  std::vector<TVec3> face;
  for (int i = 0; i < count; ++i) face.push_back({v[3 * i], v[3 * i + 1], v[3 * i + 2]});
  static_cast<TFaces*>(context)->push_back(face);
}

TEST(TreeCollision, ItsOutlineIsTheFacesAsAddedAndItsBoxHoldsThemAtTheBodysPose) {
  TWorldPtr world = MakeWorld();
  // A quad and a triangle, the triangle given with a stride of 16 bytes.
  NewtonCollision* tree = NewtonCreateTreeCollision(world.get(), nullptr);
  const float quad[] = {0, 0, 0, 0, 0, 4, 6, 0, 4, 6, 0, 0};
  const float triangle[] = {0, 0, 0, -1, 0, 2, 0, -1, 0, 0, 3, -1};
  NewtonTreeCollisionBeginBuild(tree);
  NewtonTreeCollisionAddFace(tree, 4, quad, 12, 1);
  NewtonTreeCollisionAddFace(tree, 2, quad, 12, 1);  // not a face: left out
  NewtonTreeCollisionAddFace(tree, 3, triangle, 16, 2);
  NewtonTreeCollisionEndBuild(tree, 1);
  const TMatrix pose = Rotation(1, float(M_PI / 2), 10, 1, 0);  // local X to world -Z
  NewtonBody* body = MakeBody(world.get(), tree, pose);

  TFaces faces;
  NewtonBodyForEachPolygonDo(body, CollectFace, &faces);
  ASSERT_EQ(faces.size(), 2u);
  ASSERT_EQ(faces[0].size(), 4u);
  ASSERT_EQ(faces[1].size(), 3u);
  auto placed = [&](float x, float y, float z) { return TVec3{10 + z, 1 + y, -x}; };
  EXPECT_LT(Distance(faces[0][2], placed(6, 0, 4)), 1e-5f);
  EXPECT_LT(Distance(faces[1][2], placed(0, 0, 3)), 1e-5f);

  float p0[3], p1[3];
  NewtonBodyGetAABB(body, p0, p1);
  const float low[3] = {10, 1, -6}, high[3] = {14, 3, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(p0[i], low[i], 1e-5f) << i;
    EXPECT_NEAR(p1[i], high[i], 1e-5f) << i;
  }
}

TEST(TreeCollision, ATreeWithoutFacesHasNoSizeAndLetsBodiesThrough) {
  TWorldPtr world = MakeWorld();
  NewtonCollision* tree = NewtonCreateTreeCollision(world.get(), nullptr);
  NewtonTreeCollisionBeginBuild(tree);
  NewtonTreeCollisionEndBuild(tree, 0);
  NewtonBody* nothing = MakeBody(world.get(), tree, Translation(1, 2, 3));
  TFaces faces;
  NewtonBodyForEachPolygonDo(nothing, CollectFace, &faces);
  EXPECT_TRUE(faces.empty());
  float p0[3], p1[3];
  NewtonBodyGetAABB(nothing, p0, p1);
  EXPECT_EQ((TVec3{p0[0], p0[1], p0[2]}), (TVec3{1, 2, 3}));
  EXPECT_EQ((TVec3{p1[0], p1[1], p1[2]}), (TVec3{1, 2, 3}));
  NewtonBody* box = MakeBody(world.get(), NewtonCreateBox(world.get(), 1, 1, 1, nullptr), Translation(1, 3, 3), 1);
  Simulate(world.get(), 1);
  EXPECT_LT(Position(box)[1], -1);
}

TEST(TreeCollision, ItsBodyStaysStaticAndItCannotBeRebuiltUnderABody) {
  TWorldPtr world = MakeWorld();
  NewtonCollision* tree = MakeTree(world.get(), Floor(10, 5));
  NewtonBody* floor = NewtonCreateBody(world.get(), tree);
  NewtonBodySetMassMatrix(floor, 5, 1, 1, 1);
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(floor, &mass, &ixx, &iyy, &izz);
  EXPECT_EQ(mass, 0);
  NewtonBodySetForceAndTorqueCallback(floor, Weight);
  Simulate(world.get(), 0.5f);
  EXPECT_EQ(BodyMatrix(floor), Identity());
  EXPECT_EQ(NewtonBodyGetSleepingState(floor), 1);

  EXPECT_THROW(NewtonTreeCollisionBeginBuild(tree), vorlix::EAssertionFailed);
  const float point[3] = {0, 0, 0};
  EXPECT_THROW(NewtonTreeCollisionAddFace(tree, 3, point, 0, 0), vorlix::EAssertionFailed);
  EXPECT_THROW(NewtonTreeCollisionEndBuild(tree, 0), vorlix::EAssertionFailed);
  NewtonCollision* box = NewtonCreateBox(world.get(), 1, 1, 1, nullptr);
  EXPECT_THROW(NewtonTreeCollisionBeginBuild(box), vorlix::EAssertionFailed);
  EXPECT_THROW(NewtonTreeCollisionBeginBuild(nullptr), vorlix::EAssertionFailed);
  NewtonReleaseCollision(world.get(), box);
  NewtonReleaseCollision(world.get(), tree);
}

}  // namespace
