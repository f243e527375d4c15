// The robot's ball casters: by default one on the centre line and two beside the wheels.
#include "physics/Newton.h"
#include "robot/BodyCallbacks.h"
#include "robot/KVXDiffWheelRobot.h"
#include "scene/GLObjects.h"
#include "scene/GLScene.h"

namespace {

constexpr float kCasterRadius = 1.0f;
constexpr float kCasterMass = 0.01f;
constexpr float kCasterInertia = 0.01f;
// The seat's friction torque: a ball transfer unit rolls against about 1% of the load it carries,
// here at most a quarter of the robot's weight of 151 on a ball of radius 1. It stops a caster's
// free spin within a second and leaves the driving speeds as they were (measured: 24.998 against
// 24.999 straight, 112.94 against 112.96 degrees/s in place).
constexpr float kCasterBearingFriction = 0.3f;
// A placed caster's seat torque follows the same rule, 1% of its share of the load times its radius:
// the stock figure scaled by radius and chassis mass. Left at 0.3, a caster of radius 0.015 under a
// chassis of 1 (a small robot in metres) resists with 20 against a weight of 10: the ball skids, and
// the robot drove at 77% of R x w, turned in place at 78% and veered 2.5 degrees in 10 s; scaled,
// 99.9%, 99.8% and 0.03 degree.
float PlacedCasterBearingFriction(float radius, float chassisMass) {
  return kCasterBearingFriction * (radius / kCasterRadius) * (chassisMass / 15.0f);
}

}  // namespace

void TKVXDifferentialWheelRobot::CreateCasters() {
  std::vector<TCasterSpec> casters = FCasterSpecs;
  if (casters.empty()) {
    casters.push_back({{FCasterPosition, kCasterRadius, 0}, kCasterRadius, kCasterMass});
    casters.push_back(
        {{FWheelsPosition + FWheelsRadius, kCasterRadius, FWheelsDistance / 2}, kCasterRadius, kCasterMass});
    casters.push_back(
        {{FWheelsPosition + FWheelsRadius, kCasterRadius, -FWheelsDistance / 2}, kCasterRadius, kCasterMass});
  }
  for (const TCasterSpec& caster : casters) {
    NewtonCollision* sphere = NewtonCreateSphere(FWorld, caster.radius, caster.radius, caster.radius, nullptr);
    // The stock casters keep their inertia of 0.01; another mass is a solid ball's 2/5 m r^2.
    const float inertia =
        caster.mass == kCasterMass ? kCasterInertia : 0.4f * caster.mass * caster.radius * caster.radius;
    try {
      AddCaster(sphere, caster, inertia);
    } catch (...) {
      NewtonReleaseCollision(FWorld, sphere);
      throw;
    }
    NewtonReleaseCollision(FWorld, sphere);
  }
}

void TKVXDifferentialWheelRobot::SetCasters(std::vector<TCasterSpec> casters) {
  VX_ASSERT_MSG(!FInitialized, SRobotCharacteristicsSetOnce);
  FCasterSpecs = std::move(casters);
}

void TKVXDifferentialWheelRobot::AddCaster(NewtonCollision* sphere, const TCasterSpec& caster, float inertia) {
  NewtonBody* body = NewtonCreateBody(FWorld, sphere);
  NewtonBodySetMassMatrix(body, caster.mass, inertia, inertia, inertia);
  auto* visual = FScene->Objects().AddNewChild<TGLSphere>();
  visual->SetRadius(caster.radius);
  NewtonBodySetUserData(body, static_cast<TGLBaseSceneObject*>(visual));
  const float v[3] = {caster.position.x, caster.position.y, caster.position.z};
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v[0], v[1], v[2], 1};
  NewtonBodySetMatrix(body, matrix);
  NewtonBodySetTransformCallback(body, SetBodyTransform);
  NewtonJoint* joint = NewtonConstraintCreateBall(FWorld, v, body, FChassisBody);
  NewtonBallSetFriction(
      joint, FCasterSpecs.empty() ? kCasterBearingFriction : PlacedCasterBearingFriction(caster.radius, FMass));
  FCasters.push_back(std::make_unique<TBallCaster>(body, joint, visual));
}
