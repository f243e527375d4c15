// The closed-form contacts of spheres and chamfer cylinders on box faces and of chamfer cylinders on
// a mesh's triangles give the manifold points that GJK gives, over a table of poses, either way round.
#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GroundContact.h"

namespace {

struct TPoint {
  btVector3 onB, normalOnB;
  btScalar distance;
};

// The points one pass of the dispatcher's algorithm puts into a fresh manifold.
std::vector<TPoint> Points(btCollisionDispatcher& dispatcher, btCollisionObject& a, btCollisionObject& b) {
  btCollisionObjectWrapper wrapA(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
  btCollisionObjectWrapper wrapB(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
  btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  btManifoldResult result(&wrapA, &wrapB);
  algorithm->processCollision(&wrapA, &wrapB, btDispatcherInfo(), &result);
  std::vector<TPoint> points;
  btManifoldArray manifolds;
  algorithm->getAllContactManifolds(manifolds);
  for (int m = 0; m < manifolds.size(); ++m) {
    const bool swapped = manifolds[m]->getBody0() != &a;
    for (int i = 0; i < manifolds[m]->getNumContacts(); ++i) {
      const btManifoldPoint& p = manifolds[m]->getContactPoint(i);
      // As seen from a: the normal on b, the point on b.
      if (swapped)
        points.push_back({p.getPositionWorldOnA(), -p.m_normalWorldOnB, p.getDistance()});
      else
        points.push_back({p.getPositionWorldOnB(), p.m_normalWorldOnB, p.getDistance()});
    }
  }
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
  return points;
}

enum class TRound { sphere, wheel };
// A slab whose top is at y = 0, or one triangle of a static mesh in that plane.
enum class TGround { slab, triangle, thickTriangle };

struct TPose {
  const char* name;
  TRound round;
  btVector3 position;  // of the round shape, over a ground slab whose top is at y = 0
  btVector3 tiltAxis;  // the round shape's turn from upright
  btScalar tilt;
  btScalar groundTilt;  // the ground's turn about z
  TGround ground = TGround::slab;
};

// A caster of radius 1; a wheel of radius 5 and width 2 (its axle along z when upright).
const TPose kPoses[] = {
    {"SphereResting", TRound::sphere, {3, 1, -2}, {1, 0, 0}, 0, 0},
    {"SphereSunk", TRound::sphere, {3, 0.97f, -2}, {1, 0, 0}, 0, 0},
    {"SphereAbove", TRound::sphere, {3, 1.015f, -2}, {1, 0, 0}, 0, 0},
    {"SphereOnATiltedSlab", TRound::sphere, {0, 1.015f, 0}, {1, 0, 0}, 0, 0.2f},
    {"WheelUpright", TRound::wheel, {3, 5, 7}, {1, 0, 0}, 0, 0},
    {"WheelUprightSunk", TRound::wheel, {3, 4.98f, 7}, {1, 0, 0}, 0, 0},
    {"WheelSteered", TRound::wheel, {-4, 4.999f, 2}, {0, 1, 0}, 0.7f, 0},
    {"WheelLeaning", TRound::wheel, {1, 4.6f, 1}, {1, 0, 0}, 0.3f, 0},
    {"WheelLeaningFar", TRound::wheel, {1, 1.44f, 1}, {1, 0, 0}, 1.2f, 0},
    {"WheelLyingFlat", TRound::wheel, {1, 0.99f, 1}, {1, 0, 0}, float(M_PI / 2), 0},
    {"WheelOnATiltedSlab", TRound::wheel, {0, 5.3f, 0}, {0, 0, 1}, 0.25f, 0.25f},
    {"WheelOverTheSlabsEdge", TRound::wheel, {99.5f, 5, 0}, {1, 0, 0}, 0, 0},
    {"SphereOverTheSlabsEdge", TRound::sphere, {100.3f, 0.9f, 0}, {1, 0, 0}, 0, 0},
    {"WheelOnATriangle", TRound::wheel, {3, 4.99f, 7}, {0, 1, 0}, 0.4f, 0, TGround::triangle},
    {"WheelLeaningOnATriangle", TRound::wheel, {-2, 4.6f, 1}, {1, 0, 0}, 0.3f, 0, TGround::triangle},
    {"WheelOnATiltedTriangle", TRound::wheel, {0, 5.3f, 0}, {0, 0, 1}, 0.25f, 0.25f, TGround::triangle},
    {"WheelOnAThickTriangle", TRound::wheel, {3, 5.03f, 7}, {1, 0, 0}, 0, 0, TGround::thickTriangle},
    {"WheelOverATrianglesEdge", TRound::wheel, {0, 4.99f, -50.5f}, {1, 0, 0}, 0, 0, TGround::triangle},
    {"WheelBelowATriangle", TRound::wheel, {3, -4.99f, 7}, {1, 0, 0}, 0, 0, TGround::triangle},
};

class GroundContact : public ::testing::TestWithParam<TPose> {
 protected:
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher gjk{&configuration};
  btCollisionDispatcher closedForm{&configuration};
};

TEST_P(GroundContact, GivesTheManifoldPointsOfGjk) {
  vxphys::RegisterGroundContacts(closedForm);
  const TPose& pose = GetParam();
  // As the engine makes them: a chamfer cylinder's margin is half its width, a box's margin is
  // small beside its thinnest side.
  btBoxShape slab(btVector3(100, 5, 100));
  slab.setMargin(0.04);
  btCylinderShapeZ wheel(btVector3(5, 5, 1));
  wheel.setMargin(1);
  // A mesh's triangle keeps the mesh's margin: none for ours.
  btTriangleShape triangle(btVector3(-50, 0, -50), btVector3(50, 0, -50), btVector3(0, 0, 80));
  triangle.setMargin(pose.ground == TGround::thickTriangle ? 0.04 : 0);
  btSphereShape sphere(1);
  btCollisionObject ground, round;
  ground.setCollisionShape(pose.ground == TGround::slab ? static_cast<btCollisionShape*>(&slab) : &triangle);
  ground.setWorldTransform(
      btTransform(btQuaternion(btVector3(0, 0, 1), pose.groundTilt)) *
      btTransform(btQuaternion::getIdentity(), btVector3(0, pose.ground == TGround::slab ? -5 : 0, 0)));
  round.setCollisionShape(pose.round == TRound::sphere ? static_cast<btCollisionShape*>(&sphere) : &wheel);
  round.setWorldTransform(btTransform(btQuaternion(pose.tiltAxis.normalized(), pose.tilt), pose.position));

  for (bool roundFirst : {true, false}) {
    SCOPED_TRACE(roundFirst ? "round shape first" : "box first");
    btCollisionObject& a = roundFirst ? round : ground;
    btCollisionObject& b = roundFirst ? ground : round;
    const std::vector<TPoint> expected = Points(gjk, a, b);
    const std::vector<TPoint> actual = Points(closedForm, a, b);
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_EQ(actual.size(), 1u);  // every pose touches
    for (size_t i = 0; i < actual.size(); ++i) {
      EXPECT_NEAR(actual[i].distance, expected[i].distance, 1e-6);
      EXPECT_LT((actual[i].normalOnB - expected[i].normalOnB).length(), 1e-6);
      EXPECT_LT((actual[i].onB - expected[i].onB).length(), 1e-5);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Poses, GroundContact, ::testing::ValuesIn(kPoses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
