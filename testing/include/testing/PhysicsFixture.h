#pragma once
// Small helpers for the engine's tests: owned worlds, matrices, and bodies under weight.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "physics/Newton.h"

namespace vxtest {

using TMatrix = std::array<float, 16>;
using TVec3 = std::array<float, 3>;

struct TWorldDeleter {
  void operator()(NewtonWorld* w) const { NewtonDestroy(w); }
};
using TWorldPtr = std::unique_ptr<NewtonWorld, TWorldDeleter>;
inline TWorldPtr MakeWorld() { return TWorldPtr(NewtonCreate(nullptr, nullptr)); }

inline TMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

inline TMatrix Translation(float x, float y, float z) {
  TMatrix m = Identity();
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

// Rotation by angle (radians) about a principal axis (0 = X, 1 = Y, 2 = Z), then moved to (x, y, z).
inline TMatrix Rotation(int axis, float angle, float x = 0, float y = 0, float z = 0) {
  TMatrix m = Translation(x, y, z);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  const float c = std::cos(angle), s = std::sin(angle);
  m[a * 4 + a] = c;
  m[a * 4 + b] = s;
  m[b * 4 + a] = -s;
  m[b * 4 + b] = c;
  return m;
}

// a then b, in the row-vector convention of the engine's matrices (row 3 the position).
inline TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
  TMatrix m{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) m[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
  return m;
}

inline TMatrix BodyMatrix(const NewtonBody* body) {
  TMatrix m;
  NewtonBodyGetMatrix(body, m.data());
  return m;
}
inline TVec3 Position(const NewtonBody* body) {
  const TMatrix m = BodyMatrix(body);
  return {m[12], m[13], m[14]};
}
inline TVec3 Velocity(const NewtonBody* body) {
  TVec3 v;
  NewtonBodyGetVelocity(body, v.data());
  return v;
}
inline TVec3 Omega(const NewtonBody* body) {
  TVec3 v;
  NewtonBodyGetOmega(body, v.data());
  return v;
}
inline float Distance(const TVec3& a, const TVec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
inline float Length(const TVec3& a) { return Distance(a, {0, 0, 0}); }

// Weight, as the bench's bodies get it.
inline void Weight(NewtonBody* body) {
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  const float force[3] = {0, -9.81f * mass, 0};
  NewtonBodyAddForce(body, force);
}

// A body from a new shape; the shape is released at once, as the bench does.
inline NewtonBody* MakeBody(NewtonWorld* world, NewtonCollision* shape, const TMatrix& pose, float mass = 0,
                            const TVec3& inertia = {1, 1, 1}) {
  NewtonBody* body = NewtonCreateBody(world, shape);
  NewtonReleaseCollision(world, shape);
  NewtonBodySetMatrix(body, pose.data());
  if (mass > 0) {
    NewtonBodySetMassMatrix(body, mass, inertia[0], inertia[1], inertia[2]);
    NewtonBodySetForceAndTorqueCallback(body, Weight);
  }
  return body;
}

// The bench's ground: a 500 x 10 x 500 slab whose top is y = 0.
inline NewtonBody* MakeGround(NewtonWorld* world) {
  return MakeBody(world, NewtonCreateBox(world, 500, 10, 500, nullptr), Translation(0, -5, 0));
}

inline void Simulate(NewtonWorld* world, float seconds, float step = 0.01f) {
  for (int i = 0, n = int(std::lround(seconds / step)); i < n; ++i) NewtonUpdate(world, step);
}

}  // namespace vxtest

namespace vxtest {

// A small two-wheeled cart on the ground: a chassis box under weight, two chamfer-cylinder wheels
// on hinges along Z, and a light caster ball under the tail; turned by yaw (radians) about the
// world's Y axis through the origin, so that it rolls along (cos yaw, 0, -sin yaw).
struct TCart {
  NewtonBody* chassis;
  NewtonBody* wheels[2];
  NewtonJoint* hinges[2];
  NewtonBody* caster;
  NewtonJoint* ball;
};

inline TCart MakeCart(NewtonWorld* world, float yaw = 0) {
  const TMatrix turn = Rotation(1, yaw);
  auto place = [&](const TMatrix& pose) { return Multiply(pose, turn); };
  auto point = [&](float x, float y, float z) {
    const TMatrix m = place(Translation(x, y, z));
    return TVec3{m[12], m[13], m[14]};
  };
  TCart cart{};
  cart.chassis = MakeBody(world, NewtonCreateBox(world, 20, 4, 16, nullptr), place(Translation(-3, 6, 0)), 15,
                          {15 * (16 + 256) / 12.0f, 15 * (400 + 256) / 12.0f, 15 * (400 + 16) / 12.0f});
  const TMatrix wheelOffset = Rotation(2, float(M_PI / 2));
  NewtonCollision* wheel = NewtonCreateChamferCylinder(world, 5, 2, wheelOffset.data());
  const TVec3 pin{turn[8], turn[9], turn[10]};  // the cart's Z axis
  for (int i = 0; i < 2; ++i) {
    const float z = i == 0 ? -9.5f : 9.5f;
    NewtonBody* body = NewtonCreateBody(world, wheel);
    NewtonBodySetMassMatrix(body, 0.2f, 2.5f, 79 / 60.0f, 79 / 60.0f);
    NewtonBodySetMatrix(body, place(Rotation(0, float(M_PI / 2), 3, 5, z)).data());
    NewtonBodySetAutoFreeze(body, 0);
    const TVec3 pivot = point(3, 5, z);
    cart.wheels[i] = body;
    cart.hinges[i] = NewtonConstraintCreateHinge(world, pivot.data(), pin.data(), body, cart.chassis);
  }
  NewtonReleaseCollision(world, wheel);
  cart.caster = MakeBody(world, NewtonCreateSphere(world, 1, 1, 1, nullptr), place(Translation(-10, 1, 0)));
  NewtonBodySetMassMatrix(cart.caster, 0.01f, 0.01f, 0.01f, 0.01f);
  const TVec3 pivot = point(-10, 1, 0);
  cart.ball = NewtonConstraintCreateBall(world, pivot.data(), cart.caster, cart.chassis);
  return cart;
}

}  // namespace vxtest
