// What bodies that do not move cost a step: a world of one moving body on the ground, against the
// same world with crates standing about asleep and static walls, through the engine interface.
//   physics-crowd-bench [--steps N] [--resting N] [--static N]
#include <cmath>
#include <cstdio>
#include <vector>

#include "StepTiming.h"
#include "cli/CommandLine.h"
#include "physics/Newton.h"

namespace {

using vorlix::bench::Median;
using vorlix::bench::TimeSteps;
constexpr float kStep = 0.01f;
constexpr float kGravity = 9.81f;
// The moving ball circles the origin on a spring-like pull, clear of the crowd, so that it never
// wakes a crate and both worlds step the same motion.
constexpr float kOrbitRadius = 20;
constexpr float kPull = 4;  // per unit of mass: an orbit of about 3 s
constexpr float kCrowdStart = 60;
// The crates' settling before timing, at most; the bench reports how many went to sleep.
constexpr float kLongestSettling = 30;

void Matrix(float x, float y, float z, float* m) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

void Weight(NewtonBody* body) {
  float mass, ixx, iyy, izz;
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  const float force[3] = {0, -kGravity * mass, 0};
  NewtonBodyAddForce(body, force);
}

void WeightAndPull(NewtonBody* body) {
  float mass, ixx, iyy, izz, m[16];
  NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
  NewtonBodyGetMatrix(body, m);
  const float force[3] = {-kPull * mass * m[12], -kGravity * mass, -kPull * mass * m[14]};
  NewtonBodyAddForce(body, force);
}

NewtonBody* Box(NewtonWorld* world, float size, float x, float y, float z, float mass) {
  NewtonCollision* shape = NewtonCreateBox(world, size, size, size, nullptr);
  NewtonBody* body = NewtonCreateBody(world, shape);
  NewtonReleaseCollision(world, shape);
  float m[16];
  Matrix(x, y, z, m);
  NewtonBodySetMatrix(body, m);
  if (mass > 0) {
    const float inertia = mass * size * size / 6;
    NewtonBodySetMassMatrix(body, mass, inertia, inertia, inertia);
    NewtonBodySetForceAndTorqueCallback(body, Weight);
  }
  return body;
}

struct TCrowdWorld {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  std::vector<NewtonBody*> crates;
  ~TCrowdWorld() { NewtonDestroy(world); }
};

// The ground, the moving ball, and resting crates and static boxes in rows beyond its orbit.
void Populate(TCrowdWorld& w, int resting, int statics) {
  NewtonWorld* world = w.world;
  NewtonCollision* slab = NewtonCreateBox(world, 500, 10, 500, nullptr);
  NewtonBody* ground = NewtonCreateBody(world, slab);
  NewtonReleaseCollision(world, slab);
  float m[16];
  Matrix(0, -5, 0, m);
  NewtonBodySetMatrix(ground, m);

  NewtonCollision* sphere = NewtonCreateSphere(world, 2, 2, 2, nullptr);
  NewtonBody* ball = NewtonCreateBody(world, sphere);
  NewtonReleaseCollision(world, sphere);
  Matrix(kOrbitRadius, 2, 0, m);
  NewtonBodySetMatrix(ball, m);
  NewtonBodySetMassMatrix(ball, 1, 1.6f, 1.6f, 1.6f);
  NewtonBodySetForceAndTorqueCallback(ball, WeightAndPull);
  const float speed = std::sqrt(kPull) * kOrbitRadius;
  const float velocity[3] = {0, 0, speed};
  NewtonBodySetVelocity(ball, velocity);

  for (int i = 0; i < resting; ++i)
    w.crates.push_back(Box(world, 2, kCrowdStart + 4 * float(i % 10), 1, 4 * float(i / 10), 2));
  for (int i = 0; i < statics; ++i) Box(world, 3, -kCrowdStart - 5 * float(i % 20), 1.5f, 5 * float(i / 20) - 50, 0);

  int asleep = 0;
  for (float t = 0; t < kLongestSettling && asleep < resting; t += kStep) {
    NewtonUpdate(world, kStep);
    asleep = 0;
    for (NewtonBody* crate : w.crates) asleep += NewtonBodyGetSleepingState(crate);
  }
  if (resting > 0) std::printf("crates asleep before timing: %d of %d\n", asleep, resting);
}

int Bench(int steps, int resting, int statics) {
  TCrowdWorld lone, crowd;
  Populate(lone, 0, 0);
  Populate(crowd, resting, statics);
  std::vector<double> loneMicros, crowdMicros;
  for (int round = 0; round < 5; ++round) {  // in turn, so that both see the same state of the machine
    TimeSteps(steps / 5, loneMicros, [&](int) { NewtonUpdate(lone.world, kStep); });
    TimeSteps(steps / 5, crowdMicros, [&](int) { NewtonUpdate(crowd.world, kStep); });
  }
  int asleep = 0;
  for (NewtonBody* crate : crowd.crates) asleep += NewtonBodyGetSleepingState(crate);
  const double a = Median(loneMicros), b = Median(crowdMicros);
  std::printf("steps measured: %zu each; crates asleep after timing: %d of %d\n", loneMicros.size(), asleep, resting);
  std::printf("ground and moving ball:                    %.2f us per 0.01 s step (median)\n", a);
  std::printf("the same with %d resting crates, %d static: %.2f us per 0.01 s step (median)\n", resting, statics, b);
  std::printf("extra per resting or static body: %.1f ns\n", 1000 * (b - a) / std::max(1, resting + statics));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("What resting and static bodies cost a step of the engine interface.", "physics-crowd-bench");
  vorlix::cli::SetUp(app);
  int steps = 20000, resting = 50, statics = 200;
  app.add_option("--steps", steps, "Steps to time in each world")
      ->check(CLI::Range(100, 100000000).description(""))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--resting", resting, "Crates resting on the ground")
      ->check(CLI::Range(0, 100000).description(""))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--static", statics, "Static boxes")
      ->check(CLI::Range(0, 100000).description(""))
      ->type_name("N")
      ->capture_default_str();
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  return Bench(steps, resting, statics);
}
