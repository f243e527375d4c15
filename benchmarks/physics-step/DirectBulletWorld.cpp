/*
 * Builds the ground, pillar, ball and a five-link robot straight from Bullet's classes and steps
 * them. The robot is one multibody whose links 0 and 1 are the wheels and 2 to 4 the casters;
 * joints, colliders, motors and poses rely on that numbering. Bullet's own gravity is off: each
 * step adds the weight of chassis and ball by hand, because Bullet clears applied forces after a
 * step, then solves and copies the poses out.
 */
#include "DirectBulletWorld.h"

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointMotor.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>
#include <BulletDynamics/Featherstone/btMultiBodySphericalJointMotor.h>
#include <btBulletDynamicsCommon.h>

#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

// Member order matters. The world is built from the members above it, and destruction runs in
// reverse: motors go before the robot they act on, objects before their shapes, and the world
// before its solver.
struct TDirectBulletWorld::TImpl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btMultiBodyConstraintSolver solver;
  btMultiBodyDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::unique_ptr<btRigidBody> ball;
  std::unique_ptr<btMultiBody> robot;
  // The wheels' motors (every step, at most torque 1000) and the casters' bearing friction (0.3).
  std::vector<std::unique_ptr<btMultiBodyJointMotor>> motors;
  std::vector<std::unique_ptr<btMultiBodySphericalJointMotor>> bearings;
  // Column-major matrices: 0 is the chassis, 1 to 5 the links in order, 6 the ball.
  float poses[7][16];

  // Takes ownership and hands the pointer back, since neither a Bullet body nor a compound shape
  // deletes the shapes given to it.
  btCollisionShape* Keep(btCollisionShape* shape) {
    shapes.emplace_back(shape);
    return shape;
  }
  void Add(btCollisionObject* object) {
    objects.emplace_back(object);
    world.addCollisionObject(object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }

  void AddGround(const TGLCube& slab);
  void AddPillar(const TGLCylinder& pillar);
  void AddBall(const TGLSphere& sphere);
  btCollisionShape* MakeHull(const std::vector<glm::vec3>& hullPoints, btVector3& extent);
  void AddRobot(const std::vector<glm::vec3>& hullPoints);
  void AddRobotColliders(btCollisionShape* hull);
  void AddRobotMotors();
};

namespace {

btVector3 Position(const TGLBaseSceneObject& object) {
  const glm::vec3 p = object.AbsolutePosition();
  return btVector3(p.x, p.y, p.z);
}

}  // namespace

void TDirectBulletWorld::TImpl::AddGround(const TGLCube& slab) {
  auto* ground = new btCollisionObject();
  ground->setCollisionShape(
      Keep(new btBoxShape(btVector3(slab.CubeWidth() / 2, slab.CubeHeight() / 2, slab.CubeDepth() / 2))));
  ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), Position(slab)));
  ground->setFriction(0.9);
  Add(ground);
}

// The cylinder shape lies along its own X, so a quarter turn about Z inside a compound stands it
// upright while the object's own pose stays unturned.
void TDirectBulletWorld::TImpl::AddPillar(const TGLCylinder& pillar) {
  auto* pillarShape = new btCompoundShape();
  pillarShape->addChildShape(
      btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI)),
      Keep(new btCylinderShapeX(btVector3(pillar.Height() / 2, pillar.TopRadius(), pillar.TopRadius()))));
  auto* object = new btCollisionObject();
  object->setCollisionShape(Keep(pillarShape));
  object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Position(pillar)));
  Add(object);
}

void TDirectBulletWorld::TImpl::AddBall(const TGLSphere& sphere) {
  const btScalar radius = sphere.Radius();
  btCollisionShape* ballShape = Keep(new btSphereShape(radius));
  // A solid sphere's 0.4 m r^2, with the mass 0.2 written as / 5: radius 5 gives 0.4 * 25 / 5 = 2.
  const btScalar ballInertia = 0.4 * radius * radius / 5;  // as the engine interface's ball
  btRigidBody::btRigidBodyConstructionInfo ballInfo(0.2, nullptr, ballShape,
                                                    btVector3(ballInertia, ballInertia, ballInertia));
  ballInfo.m_startWorldTransform.setOrigin(Position(sphere));
  ballInfo.m_friction = 0.9;
  ball = std::make_unique<btRigidBody>(ballInfo);
  world.addRigidBody(ball.get());
}

// The chassis hull in the chassis frame; extent: the size of its box.
btCollisionShape* TDirectBulletWorld::TImpl::MakeHull(const std::vector<glm::vec3>& hullPoints, btVector3& extent) {
  auto* hull = new btConvexHullShape();
  btVector3 lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
  for (const auto& p : hullPoints) {
    const btVector3 v(p.x - 2, p.y + 3, p.z);
    // The false puts off updating the bounding box, which recalcLocalAabb then does once for the
    // whole set of points.
    hull->addPoint(v, false);
    lo.setMin(v);
    hi.setMax(v);
  }
  hull->recalcLocalAabb();
  hull->setMargin(0.01);
  extent = hi - lo;
  return Keep(hull);
}

// The chassis as the multibody's base, the wheels on hinges and the casters on ball joints.
void TDirectBulletWorld::TImpl::AddRobot(const std::vector<glm::vec3>& hullPoints) {
  btVector3 e;
  btCollisionShape* hull = MakeHull(hullPoints, e);
  // The inertia is that of a solid box of the hull's size and mass 15, scaled by 0.7. For a box of
  // 20 x 10 x 24 the X moment is 10.5 * (100 + 576) / 12 = 591.5.
  const btScalar k = 0.7 * 15;
  auto& mb = *(robot = std::make_unique<btMultiBody>(
                   5, 15,
                   btVector3(k * (e.y() * e.y() + e.z() * e.z()) / 12, k * (e.x() * e.x() + e.z() * e.z()) / 12,
                             k * (e.x() * e.x() + e.y() * e.y()) / 12),
                   false, false));
  mb.setBaseWorldTransform(btTransform::getIdentity());
  const btQuaternion wheelTurn(btVector3(1, 0, 0), SIMD_HALF_PI);  // axle (local Y) along world Z
  for (int i = 0; i < 2; ++i) {
    const btVector3 pivot(3, 5, i == 0 ? -12.5 : 12.5);
    // Bullet wants the rotation from parent to link, so the wheel's turn goes in inverted; the
    // hinge axis is given in the link's own frame.
    mb.setupRevolute(i, 0.2, btVector3(2.5, 79.0 / 60, 79.0 / 60), -1, wheelTurn.inverse(), btVector3(0, 1, 0), pivot,
                     btVector3(0, 0, 0), true);
  }
  // Caster centres are at height 1 with radius 1, wheel centres at height 5 with radius 5, so
  // wheels and casters all reach down to y = 0.
  const btVector3 casters[3] = {{-10, 1, 0}, {8, 1, 12.5}, {8, 1, -12.5}};
  for (int i = 0; i < 3; ++i)
    mb.setupSpherical(2 + i, 0.01, btVector3(0.01, 0.01, 0.01), -1, btQuaternion::getIdentity(), casters[i],
                      btVector3(0, 0, 0), true);
  mb.finalizeMultiDof();
  mb.setLinearDamping(0);
  mb.setAngularDamping(0);
  mb.setHasSelfCollision(false);
  world.addMultiBody(&mb);
  AddRobotColliders(hull);
  world.getSolverInfo().m_numIterations = 20;
  AddRobotMotors();
  // Moves the colliders to their links' places. Without this the first step's collision pass would
  // find them all at the origin.
  btAlignedObjectArray<btQuaternion> q;
  btAlignedObjectArray<btVector3> m;
  mb.forwardKinematics(q, m);
  mb.updateCollisionObjectWorldTransforms(q, m);
}

// The hull on the base, chamfer-cylinder wheels (mu 2) and compliant caster spheres.
void TDirectBulletWorld::TImpl::AddRobotColliders(btCollisionShape* hull) {
  btMultiBody& mb = *robot;
  auto* wheelShape = new btCylinderShapeX(btVector3(1, 5, 5));
  // Bullet takes a cylinder's margin out of its size, so the wheel stays 2 wide with radius 5: a
  // flat disc of radius 4 swept by a ball of radius 1, which rounds the edges.
  wheelShape->setMargin(1);
  auto* wheelCompound = new btCompoundShape();
  wheelCompound->addChildShape(btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI)), Keep(wheelShape));
  Keep(wheelCompound);
  btCollisionShape* casterShape = Keep(new btSphereShape(1));
  for (int link = -1; link < 5; ++link) {
    auto* collider = new btMultiBodyLinkCollider(&mb, link);
    collider->setCollisionShape(link < 0   ? hull
                                : link < 2 ? static_cast<btCollisionShape*>(wheelCompound)
                                           : casterShape);
    collider->setFriction(link >= 0 && link < 2 ? 2.0 : 0.9);
    // Caster contacts give like a spring with a damper: a steady load of 100 presses one in by
    // about 100 / 10000 = 0.01.
    if (link >= 2) collider->setContactStiffnessAndDamping(10000, 600);
    if (link < 0) {
      mb.setBaseCollider(collider);
    } else {
      mb.getLink(link).m_collider = collider;
    }
    Add(collider);
  }
}

void TDirectBulletWorld::TImpl::AddRobotMotors() {
  btMultiBody& mb = *robot;
  for (int wheel = 0; wheel < 2; ++wheel) {
    motors.push_back(std::make_unique<btMultiBodyJointMotor>(&mb, wheel, 0, 0));
    world.addMultiBodyConstraint(motors.back().get());
  }
  for (int caster = 2; caster < 5; ++caster) {
    bearings.push_back(std::make_unique<btMultiBodySphericalJointMotor>(&mb, caster, 0));
    // A position gain of 0 leaves no pull towards any angle. What remains is a drive towards zero
    // spin, which acts as friction within the limit that Step sets.
    bearings.back()->setPositionTarget(btQuaternion::getIdentity(), 0);
    world.addMultiBodyConstraint(bearings.back().get());
  }
}

TDirectBulletWorld::TDirectBulletWorld(const vorlix::bench::TStockShapes& bench,
                                       const std::vector<glm::vec3>& hullPoints)
    : FImpl(std::make_unique<TImpl>()) {
  TImpl& d = *FImpl;
  d.world.setGravity(btVector3(0, 0, 0));
  d.AddGround(bench.ground);
  d.AddPillar(bench.pillar);
  d.AddBall(bench.ball);
  d.AddRobot(hullPoints);
}

// The parts are freed before the world, whose own destructor still visits the collision objects it
// holds, so they must be taken out of it first.
TDirectBulletWorld::~TDirectBulletWorld() {
  TImpl& d = *FImpl;
  for (auto& motor : d.motors) d.world.removeMultiBodyConstraint(motor.get());
  for (auto& bearing : d.bearings) d.world.removeMultiBodyConstraint(bearing.get());
  for (auto& object : d.objects) d.world.removeCollisionObject(object.get());
  d.world.removeMultiBody(d.robot.get());
  d.world.removeRigidBody(d.ball.get());
}

// Setting the joint velocities makes the wheels spin at once, with no run-up; the targets then
// have the motors hold those speeds as far as their torque limit allows.
void TDirectBulletWorld::SetWheelSpeeds(float left, float right) {
  FImpl->robot->setJointVel(0, left);
  FImpl->robot->setJointVel(1, right);
  FImpl->motors[0]->setVelocityTarget(left, 1);
  FImpl->motors[1]->setVelocityTarget(right, 1);
}

void TDirectBulletWorld::Step(float seconds) {
  TImpl& d = *FImpl;
  d.robot->addBaseForce(btVector3(0, -9.81 * 15, 0));
  d.ball->applyCentralForce(btVector3(0, -9.81 * 0.2, 0));
  // Bullet limits motors by impulse, which is torque times step length: at 0.01 s, 10 for a wheel
  // motor and 0.003 for a bearing. Scaling by the step keeps the torque the same at other lengths.
  for (auto& motor : d.motors) motor->setMaxAppliedImpulse(1000 * seconds);
  for (auto& bearing : d.bearings) bearing->setMaxAppliedImpulse(0.3 * seconds);
  // Zero substeps makes Bullet take one step of exactly this length instead of saving up time for
  // fixed steps.
  d.world.stepSimulation(seconds, 0, seconds);
  btScalar m[16];
  d.robot->getBaseWorldTransform().getOpenGLMatrix(m);
  std::copy(m, m + 16, d.poses[0]);
  for (int link = 0; link < 5; ++link) {
    d.robot->getLink(link).m_collider->getWorldTransform().getOpenGLMatrix(m);
    std::copy(m, m + 16, d.poses[1 + link]);
  }
  d.ball->getWorldTransform().getOpenGLMatrix(m);
  std::copy(m, m + 16, d.poses[6]);
}

// Read from the multibody rather than from poses, so it is valid before the first Step too, when
// it gives the origin.
glm::vec3 TDirectBulletWorld::ChassisPosition() const {
  const btVector3 p = FImpl->robot->getBasePos();
  return {float(p.x()), float(p.y()), float(p.z())};
}
