// Ball and hinge joints.
#include <algorithm>
#include <cmath>

#include "BulletMath.h"
#include "World.h"
#include "base/Errors.h"

using namespace vxphys;

namespace {

// The pivot and pin arrive in world coordinates and are stored once per body, each in that body's
// own frame at its present pose. The two copies coincide at creation, so the gap between them
// later is the joint's drift, which NewtonJointGetPivotError measures.
NewtonJoint* CreateJoint(NewtonWorld* world, NewtonJoint::TKind kind, const float* pivot, const btVector3& pin,
                         NewtonBody* child, NewtonBody* parent) {
  // Runs before any list is touched, while the joint is not yet linked to either body.
  CheckNoLoop(*world, child, parent);
  auto joint = std::make_unique<NewtonJoint>();
  joint->world = world;
  joint->kind = kind;
  joint->child = child;
  joint->parent = parent;
  const btTransform childPose = BodyPose(*child);
  // Without a parent the identity pose stands in, so pivotInParent and pinInParent are plain world
  // coordinates.
  const btTransform parentPose = parent ? BodyPose(*parent) : btTransform::getIdentity();
  const btVector3 p = VectorFrom(pivot);
  joint->pivotInChild = childPose.inverse() * p;
  joint->pivotInParent = parentPose.inverse() * p;
  // The transpose of a rotation is its inverse; the pin is a direction, so the body's position
  // plays no part.
  joint->pinInChild = childPose.getBasis().transpose() * pin;
  joint->pinInParent = parentPose.getBasis().transpose() * pin;
  NewtonJoint* handle = joint.get();
  // The bodies hold plain pointers, while world->joints owns the joint. It lives on the heap, so
  // the handle stays valid when that vector grows.
  child->joints.push_back(handle);
  if (parent) parent->joints.push_back(handle);
  world->joints.push_back(std::move(joint));
  // Comes last, once the bodies and the world all list the new joint.
  RebuildArticulations(*world);
  return handle;
}

}  // namespace

NewtonJoint* NewtonConstraintCreateBall(NewtonWorld* world, const float* pivotPoint, NewtonBody* childBody,
                                        NewtonBody* parentBody) {
  VX_ASSERT(world && pivotPoint && childBody);
  // A ball has no pin of its own; the X axis only fills the parameter.
  return CreateJoint(world, NewtonJoint::TKind::ball, pivotPoint, btVector3(1, 0, 0), childBody, parentBody);
}

NewtonJoint* NewtonConstraintCreateHinge(NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                         NewtonBody* childBody, NewtonBody* parentBody) {
  VX_ASSERT(world && pivotPoint && pinDir && childBody);
  btVector3 pin = VectorFrom(pinDir);
  // Normalizing a pin of almost no length would divide by about zero, so such a pin becomes world
  // Z.
  pin = pin.fuzzyZero() ? btVector3(0, 0, 1) : pin.normalized();
  return CreateJoint(world, NewtonJoint::TKind::hinge, pivotPoint, pin, childBody, parentBody);
}

void NewtonDestroyJoint(NewtonWorld* world, NewtonJoint* joint) {
  VX_ASSERT(world && joint);
  const bool wasLive = !joint->detached;
  if (wasLive) {
    // Only a live joint is unlinked from its bodies; for a detached one the body pointers are not
    // followed. The flag is set before the rebuild, because the joint is still in world->joints
    // while that runs.
    std::erase(joint->child->joints, joint);
    if (joint->parent) std::erase(joint->parent->joints, joint);
    joint->detached = true;
    RebuildArticulations(*world);
  }
  // Erasing the owning pointer destroys the joint, so the caller's handle is dead from here on.
  std::erase_if(world->joints, [&](const auto& j) { return j.get() == joint; });
}

void NewtonJointSetUserData(NewtonJoint* joint, void* userData) {
  VX_ASSERT(joint);
  joint->userData = userData;
}
void* NewtonJointGetUserData(const NewtonJoint* joint) {
  VX_ASSERT(joint);
  return joint->userData;
}

void NewtonBallSetFriction(NewtonJoint* ball, float maxTorque) {
  VX_ASSERT(ball);
  if (ball->kind != NewtonJoint::TKind::ball) return;
  // A negative, infinite or NaN torque becomes 0.
  ball->bearingFriction = std::isfinite(maxTorque) ? std::max(maxTorque, 0.0f) : 0.0f;
  UpdateBearing(*ball);
}

void NewtonHingeSetUserCallback(NewtonJoint* hinge, NewtonHingeCallBack callback) {
  VX_ASSERT(hinge);
  hinge->callback = callback;
}

float NewtonHingeGetJointAngle(const NewtonJoint* hinge) {
  VX_ASSERT(hinge);
  return float(HingeAngle(*hinge));
}

float NewtonHingeGetJointOmega(const NewtonJoint* hinge) {
  VX_ASSERT(hinge);
  return float(HingeOmega(*hinge));
}

float NewtonHingeCalculateStopAlpha(const NewtonJoint* hinge, const NewtonHingeSliderUpdateDesc* desc, float angle) {
  VX_ASSERT(hinge && desc);
  const float dt = desc->m_timestep;
  // Written as a negation so that a NaN step returns 0 too.
  if (!(dt > 0)) return 0;
  // The acceleration that lands the hinge on the angle after one step, speed being updated before
  // position. With dt 0.1, 0.2 to go and omega 1 it is 20 - 10 = 10: the speed becomes 2 and
  // covers 0.2.
  return float((angle - HingeAngle(*hinge)) / (dt * dt) - HingeOmega(*hinge) / dt);
}

float NewtonJointGetPivotError(const NewtonJoint* joint) {
  VX_ASSERT(joint);
  // Must come before the poses are read, as a detached joint's bodies are not to be followed.
  if (joint->detached) return 0;
  const btVector3 fromChild = BodyPose(*joint->child) * joint->pivotInChild;
  const btTransform parentPose = joint->parent ? BodyPose(*joint->parent) : btTransform::getIdentity();
  return float((fromChild - parentPose * joint->pivotInParent).length());
}
