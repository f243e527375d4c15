// Ray casts: where each kind of shape is met and with what normal, misses, the prefilter that skips
// bodies, the filter's clipping rules, the bodies of an articulation, and the batch form.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "testing/PhysicsFixture.h"

using namespace vxtest;

namespace {

// What a filter saw: every call, and the value it gave back.
struct TFilterLog {
  std::function<float(float)> answer = [](float t) { return t; };
  std::vector<const NewtonBody*> bodies;
  std::vector<float> params;
  TVec3 lastNormal{0, 0, 0};
  const TCart* skip = nullptr;  // bodies SkipCart leaves out
};

float LogHit(const NewtonBody* body, const float* normal, int, void* userData, float t) {
  auto& log = *static_cast<TFilterLog*>(userData);
  log.bodies.push_back(body);
  log.params.push_back(t);
  log.lastNormal = {normal[0], normal[1], normal[2]};
  return log.answer(t);
}

float Cast(NewtonWorld* world, const TVec3& p0, const TVec3& p1, TFilterLog& log,
           NewtonWorldRayPrefilterCallback prefilter = nullptr) {
  return NewtonWorldRayCast(world, p0.data(), p1.data(), LogHit, &log, prefilter);
}

NewtonCollision* MakeFloorTree(NewtonWorld* world) {
  NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
  NewtonTreeCollisionBeginBuild(tree);
  const float quad[] = {-10, 0, -10, -10, 0, 10, 10, 0, 10, 10, 0, -10};
  NewtonTreeCollisionAddFace(tree, 4, quad, 12, 0);
  NewtonTreeCollisionEndBuild(tree, 0);
  return tree;
}

struct TShapeCase {
  std::string name;
  std::function<NewtonCollision*(NewtonWorld*)> make;
  TMatrix pose;
  TVec3 p0, p1;
  float distance;  // from p0 to the hit
  TVec3 normal;
};
void PrintTo(const TShapeCase& c, std::ostream* os) { *os << c.name; }

class RayCastShape : public ::testing::TestWithParam<TShapeCase> {};

// Each shape is met at its surface with the surface's normal, by the single cast and the batch alike.
TEST_P(RayCastShape, MeetsTheSurfaceAtTheExpectedDistanceWithItsNormal) {
  const TShapeCase& c = GetParam();
  TWorldPtr world = MakeWorld();
  NewtonBody* body = MakeBody(world.get(), c.make(world.get()), c.pose);
  const float length = Distance(c.p0, c.p1);
  TFilterLog log;
  const float t = Cast(world.get(), c.p0, c.p1, log);
  EXPECT_NEAR(t * length, c.distance, 1e-4f);
  ASSERT_FALSE(log.bodies.empty());
  EXPECT_EQ(log.bodies.back(), body);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(log.lastNormal[i], c.normal[i], 1e-4f) << i;

  float fraction = -1;
  TVec3 normal{};
  NewtonWorldRayCastBatch(world.get(), 1, c.p0.data(), c.p1.data(), nullptr, nullptr, &fraction, normal.data());
  EXPECT_EQ(fraction, t);
  EXPECT_EQ(normal, log.lastNormal);
}

const float kTetrahedron[] = {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4};
const float kInvSqrt3 = 1 / std::sqrt(3.0f);
const TMatrix kAxisAlongY = Rotation(2, float(M_PI / 2));

INSTANTIATE_TEST_SUITE_P(
    Shapes, RayCastShape,
    ::testing::Values(
        TShapeCase{"box",
                   [](NewtonWorld* w) { return NewtonCreateBox(w, 4, 6, 8, nullptr); },
                   Identity(),
                   {20, 1, 1},
                   {-20, 1, 1},
                   18,
                   {1, 0, 0}},
        // Turned a quarter about Y: its 8 along Z now lies along X.
        TShapeCase{"turned box",
                   [](NewtonWorld* w) { return NewtonCreateBox(w, 4, 6, 8, nullptr); },
                   Rotation(1, float(M_PI / 2)),
                   {20, 1, 1},
                   {-20, 1, 1},
                   16,
                   {1, 0, 0}},
        TShapeCase{"sphere",
                   [](NewtonWorld* w) { return NewtonCreateSphere(w, 3, 3, 3, nullptr); },
                   Translation(0, 2, 0),
                   {20, 3.5f, 0},
                   {-20, 3.5f, 0},
                   20 - std::sqrt(6.75f),
                   {std::sqrt(6.75f) / 3, 0.5f, 0}},
        TShapeCase{"cylinder cap",
                   [](NewtonWorld* w) { return NewtonCreateCylinder(w, 2, 6, nullptr); },
                   Identity(),
                   {20, 0.5f, 0},
                   {-20, 0.5f, 0},
                   17,
                   {1, 0, 0}},
        TShapeCase{"cylinder side",
                   [](NewtonWorld* w) { return NewtonCreateCylinder(w, 2, 6, nullptr); },
                   Identity(),
                   {1, 20, 1},
                   {1, -20, 1},
                   20 - std::sqrt(3.0f),
                   {0, std::sqrt(3.0f) / 2, 0.5f}},
        // The slanted face x + y + z = 4 of a tetrahedron, from above.
        TShapeCase{"convex hull",
                   [](NewtonWorld* w) { return NewtonCreateConvexHull(w, 4, kTetrahedron, 12, nullptr); },
                   Identity(),
                   {1, 20, 1},
                   {1, -20, 1},
                   18,
                   {kInvSqrt3, kInvSqrt3, kInvSqrt3}},
        TShapeCase{"offset box",
                   [](NewtonWorld* w) {
                     const TMatrix offset = Translation(5, 0, 0);
                     return NewtonCreateBox(w, 2, 2, 2, offset.data());
                   },
                   Translation(0, 3, 0),
                   {20, 3, 0},
                   {-20, 3, 0},
                   14,
                   {1, 0, 0}},
        // A cylinder whose offset stands its axis up along Y: the ray along X meets its side.
        TShapeCase{"offset cylinder",
                   [](NewtonWorld* w) { return NewtonCreateCylinder(w, 2, 6, kAxisAlongY.data()); },
                   Identity(),
                   {20, 0, 0},
                   {-20, 0, 0},
                   18,
                   {1, 0, 0}},
        // Rounded, met through Bullet's iterative test: on its flat face and on its rim, a quarter
        // circle of radius 0.5 about (0, 1.5) in the plane z = 0.
        TShapeCase{"chamfer cylinder face",
                   [](NewtonWorld* w) { return NewtonCreateChamferCylinder(w, 2, 1, nullptr); },
                   Identity(),
                   {20, 0, 0},
                   {-20, 0, 0},
                   19.5f,
                   {1, 0, 0}},
        TShapeCase{"chamfer cylinder rim",
                   [](NewtonWorld* w) { return NewtonCreateChamferCylinder(w, 2, 1, nullptr); },
                   Identity(),
                   {20, 1.75f, 0},
                   {-20, 1.75f, 0},
                   20 - std::sqrt(0.1875f),
                   {std::sqrt(0.1875f) / 0.5f, 0.5f, 0}},
        TShapeCase{"tree from above", MakeFloorTree, Identity(), {1, 20, 2}, {1, -20, 2}, 20, {0, 1, 0}},
        TShapeCase{"tree from below", MakeFloorTree, Translation(0, 5, 0), {1, -20, 2}, {1, 20, 2}, 25, {0, -1, 0}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(RayCast, MissesGiveOneAndCallNoFilter) {
  TWorldPtr world = MakeWorld();
  MakeBody(world.get(), NewtonCreateBox(world.get(), 4, 4, 4, nullptr), Identity());
  MakeBody(world.get(), NewtonCreateSphere(world.get(), 1, 1, 1, nullptr), Translation(10, 0, 0));
  struct TRay {
    std::string what;
    TVec3 p0, p1;
  };
  for (const TRay& ray :
       {TRay{"beside both", {-20, 3, 0}, {20, 3, 0}}, TRay{"short of the box", {-20, 0, 0}, {-2.5f, 0, 0}},
        TRay{"away from the sphere", {12, 0, 0}, {30, 0, 0}},
        TRay{"out of the box from inside it", {0, 0, 0}, {0, 0, 20}}, TRay{"of no length", {0, 2, 0}, {0, 2, 0}}}) {
    TFilterLog log;
    EXPECT_EQ(Cast(world.get(), ray.p0, ray.p1, log), 1.0f) << ray.what;
    EXPECT_TRUE(log.bodies.empty()) << ray.what;
  }
  // Null world or points: refused.
  const float p[3] = {0, 0, 0};
  EXPECT_THROW(NewtonWorldRayCast(nullptr, p, p, nullptr, nullptr, nullptr), vorlix::EAssertionFailed);
  EXPECT_THROW(NewtonWorldRayCast(world.get(), nullptr, p, nullptr, nullptr, nullptr), vorlix::EAssertionFailed);
}

// Three boxes along a ray of length 40, their near faces at 5, 10 and 15 from its start.
struct TRow {
  TWorldPtr world = MakeWorld();
  NewtonBody* boxes[3];
  TVec3 p0{0, 0, 0}, p1{40, 0, 0};
  TRow() {
    for (int i = 0; i < 3; ++i)
      boxes[i] = MakeBody(world.get(), NewtonCreateBox(world.get(), 2, 2, 2, nullptr), Translation(6 + 5 * i, 0, 0));
  }
};

// Skips the bodies marked by user data that points at themselves.
unsigned SkipMarkedBody(const NewtonBody* body, const NewtonCollision*, void*) {
  return NewtonBodyGetUserData(body) == body ? 0 : 1;
}

TEST(RayCast, ThePrefilterSkipsABodyAndTheRayMeetsTheOneBehind) {
  TRow row;
  NewtonBodySetUserData(row.boxes[0], row.boxes[0]);  // marks the body to skip
  TFilterLog log;
  EXPECT_NEAR(Cast(row.world.get(), row.p0, row.p1, log, SkipMarkedBody) * 40, 10, 1e-4f);
  EXPECT_EQ(log.bodies.back(), row.boxes[1]);
  for (const NewtonBody* body : log.bodies) EXPECT_NE(body, row.boxes[0]);

  float fraction;
  NewtonWorldRayCastBatch(row.world.get(), 1, row.p0.data(), row.p1.data(), SkipMarkedBody, nullptr, &fraction,
                          nullptr);
  EXPECT_NEAR(fraction * 40, 10, 1e-4f);
}

TEST(RayCast, TheFilterClipsTheRay) {
  TRow row;
  {  // 1: every hit is reported, the ray is never clipped
    TFilterLog log;
    log.answer = [](float) { return 1.0f; };
    EXPECT_EQ(Cast(row.world.get(), row.p0, row.p1, log), 1.0f);
    std::vector<const NewtonBody*> seen = log.bodies;
    std::sort(seen.begin(), seen.end());
    std::vector<const NewtonBody*> all(row.boxes, row.boxes + 3);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(seen, all);
  }
  {  // intersectParam: the nearest is kept, and each later report is nearer than the one before
    TFilterLog log;
    EXPECT_NEAR(Cast(row.world.get(), row.p0, row.p1, log) * 40, 5, 1e-4f);
    for (size_t i = 1; i < log.params.size(); ++i) EXPECT_LT(log.params[i], log.params[i - 1]);
    EXPECT_EQ(log.bodies.back(), row.boxes[0]);
  }
  {  // 0: the cast stops at the first report
    TFilterLog log;
    log.answer = [](float) { return 0.0f; };
    EXPECT_EQ(Cast(row.world.get(), row.p0, row.p1, log), 0.0f);
    EXPECT_EQ(log.params.size(), 1u);
  }
  {  // a value beyond the hit clips there; one below 0 counts as 0
    TFilterLog log;
    log.answer = [](float) { return 0.6f; };
    EXPECT_FLOAT_EQ(Cast(row.world.get(), row.p0, row.p1, log), 0.6f);
    for (float t : log.params) EXPECT_LT(t, 0.6f);
    log = TFilterLog{};
    log.answer = [](float) { return -3.0f; };
    EXPECT_EQ(Cast(row.world.get(), row.p0, row.p1, log), 0.0f);
  }
  // A null filter keeps the nearest, as intersectParam does.
  EXPECT_NEAR(NewtonWorldRayCast(row.world.get(), row.p0.data(), row.p1.data(), nullptr, nullptr, nullptr) * 40, 5,
              1e-4f);
}

// The cart's bodies live as links of an articulation: they are hit, and a prefilter leaves them out.
struct TCartWorld {
  TWorldPtr world = MakeWorld();
  NewtonBody* ground = MakeGround(world.get());
  TCart cart = MakeCart(world.get());
};

unsigned SkipCart(const NewtonBody* body, const NewtonCollision*, void* userData) {
  const TCart& cart = *static_cast<const TFilterLog*>(userData)->skip;
  return body == cart.chassis || body == cart.wheels[0] || body == cart.wheels[1] || body == cart.caster ? 0 : 1;
}

TEST(RayCast, JointedBodiesAreHitAndCanBeSkipped) {
  TCartWorld w;
  struct TRay {
    std::string what;
    TVec3 p0, p1;
    NewtonBody* body;
    float distance;
  };
  const std::vector<TRay> rays = {{"chassis top", {-3, 30, 0}, {-3, -30, 0}, w.cart.chassis, 22},
                                  {"caster", {-10, 1, -40}, {-10, 1, 40}, w.cart.caster, 39},
                                  {"wheel face", {3, 5, 40}, {3, 5, -40}, w.cart.wheels[1], 29.5f}};
  // Lifted by 10 as a whole, the links' colliders go along: each ray, lifted too, meets the same
  // body at the same distance.
  for (float lift : {0.0f, 10.0f}) {
    if (lift > 0) NewtonBodySetMatrixRecursive(w.cart.chassis, Translation(-3, 6 + lift, 0).data());
    for (const TRay& ray : rays) {
      const TVec3 p0{ray.p0[0], ray.p0[1] + lift, ray.p0[2]}, p1{ray.p1[0], ray.p1[1] + lift, ray.p1[2]};
      TFilterLog log;
      EXPECT_NEAR(Cast(w.world.get(), p0, p1, log) * Distance(p0, p1), ray.distance, 1e-4f)
          << ray.what << " lifted by " << lift;
      ASSERT_FALSE(log.bodies.empty()) << ray.what;
      EXPECT_EQ(log.bodies.back(), ray.body) << ray.what;
    }
    // Without the cart, the ray down meets the ground.
    const TVec3 down0{-3, 30 + lift, 0}, down1{-3, -30 + lift, 0};
    TFilterLog log;
    log.skip = &w.cart;
    EXPECT_NEAR(Cast(w.world.get(), down0, down1, log, SkipCart) * 60, 30 + lift, 1e-4f);
    EXPECT_EQ(log.bodies.back(), w.ground);
  }
  // After the cart has stood on the ground for a while (its links moved by the solver, not by the
  // interface), the ray down meets the chassis's top face where its pose puts it.
  Simulate(w.world.get(), 0.5f);
  const TMatrix m = BodyMatrix(w.cart.chassis);
  const TVec3 up{m[4], m[5], m[6]}, p0{m[12], 30, m[14]}, p1{m[12], -30, m[14]};
  const float height = (m[12] + 2 * up[0] - p0[0]) * up[0] + (m[13] + 2 * up[1] - p0[1]) * up[1] +
                       (m[14] + 2 * up[2] - p0[2]) * up[2];  // of the face's plane above p0, along up
  TFilterLog log;
  EXPECT_NEAR(Cast(w.world.get(), p0, p1, log) * 60, height / -up[1], 1e-4f);
  EXPECT_EQ(log.bodies.back(), w.cart.chassis);
}

TEST(RayCast, TheBatchGivesWhatSingleCastsGive) {
  TCartWorld w;
  MakeBody(w.world.get(), NewtonCreateConvexHull(w.world.get(), 4, kTetrahedron, 12, nullptr), Translation(20, 0, 5));
  MakeBody(w.world.get(), NewtonCreateCylinder(w.world.get(), 3, 4, kAxisAlongY.data()), Translation(-25, 2, 10));
  MakeBody(w.world.get(), NewtonCreateTreeCollision(w.world.get(), nullptr), Identity());  // of no faces
  // A fan of beams from above the cart, as a lidar's.
  const int count = 180;
  std::vector<float> starts, ends;
  for (int i = 0; i < count; ++i) {
    const float a = float(i) * 2 * float(M_PI) / count;
    const float down = -0.3f - 0.5f * float(i % 3);
    starts.insert(starts.end(), {0, 12, 0});
    ends.insert(ends.end(), {60 * std::cos(a), 12 + 60 * down, 60 * std::sin(a)});
  }
  std::vector<float> fractions(count), normals(3 * count);
  TFilterLog skipCart;
  skipCart.skip = &w.cart;
  NewtonWorldRayCastBatch(w.world.get(), count, starts.data(), ends.data(), SkipCart, &skipCart, fractions.data(),
                          normals.data());
  int hits = 0;
  for (int i = 0; i < count; ++i) {
    TFilterLog log;
    log.skip = &w.cart;
    const float t = NewtonWorldRayCast(w.world.get(), &starts[3 * i], &ends[3 * i], LogHit, &log, SkipCart);
    EXPECT_EQ(fractions[i], t) << i;
    const TVec3 n{normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]};
    const TVec3 expected = t < 1 ? log.lastNormal : TVec3{0, 0, 0};
    EXPECT_EQ(n, expected) << i;
    if (t < 1) ++hits;
  }
  EXPECT_EQ(hits, count);  // every beam slopes down onto the ground
  // No rays: nothing to read or write.
  NewtonWorldRayCastBatch(w.world.get(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
