// What a ray cast costs: a lidar's scans through a field of 200 static boxes, cast one ray at a time
// through NewtonWorldRayCast, as batches through NewtonWorldRayCastBatch, and one rayTest per ray
// written directly against Bullet on the same boxes, side by side in one run.
//   physics-ray-bench [--scans N] [--beams N]
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "StepTiming.h"
#include "cli/CommandLine.h"
#include "physics/Newton.h"

namespace {

using vorlix::bench::Median;
using vorlix::bench::TimeSteps;
constexpr int kBoxes = 200;
constexpr int kBoxesPerRow = 20;
constexpr float kBoxSize = 3;
constexpr float kSpacing = 6;
constexpr float kBeamLength = 40;
constexpr int kRounds = 5;

// Where box i stands: rows of 20 about the origin, on the plane y = 0.
void BoxCentre(int i, float* c) {
  c[0] = kSpacing * (float(i % kBoxesPerRow) - kBoxesPerRow / 2.0f + 0.5f);
  c[1] = kBoxSize / 2;
  c[2] = kSpacing * (float(i / kBoxesPerRow) - kBoxes / kBoxesPerRow / 2.0f + 0.5f);
}

// Scans from points between the boxes, each a fan of level beams all round, a little above the
// ground as a robot's lidar sits.
void MakeRays(int scans, int beams, std::vector<float>& starts, std::vector<float>& ends) {
  for (int s = 0; s < scans; ++s) {
    const float x = kSpacing * (float(s % 17) - 8), z = kSpacing * (float(s % 9) - 4.5f) + kSpacing / 2;
    for (int b = 0; b < beams; ++b) {
      const float a = float(b) * 2 * float(M_PI) / float(beams) + 0.01f * float(s);
      starts.insert(starts.end(), {x, 1, z});
      ends.insert(ends.end(), {x + kBeamLength * std::cos(a), 1, z + kBeamLength * std::sin(a)});
    }
  }
}

NewtonWorld* MakeEngineWorld() {
  NewtonWorld* world = NewtonCreate(nullptr, nullptr);
  for (int i = 0; i < kBoxes; ++i) {
    NewtonCollision* shape = NewtonCreateBox(world, kBoxSize, kBoxSize, kBoxSize, nullptr);
    NewtonBody* body = NewtonCreateBody(world, shape);
    NewtonReleaseCollision(world, shape);
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    BoxCentre(i, m + 12);
    NewtonBodySetMatrix(body, m);
  }
  return world;
}

// The same boxes in a bare Bullet collision world, with the broadphase our engine uses.
struct TDirectWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btBoxShape shape{btVector3(kBoxSize / 2, kBoxSize / 2, kBoxSize / 2)};
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  TDirectWorld() {
    for (int i = 0; i < kBoxes; ++i) {
      float c[3];
      BoxCentre(i, c);
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(&shape);
      object->getWorldTransform().setOrigin(btVector3(c[0], c[1], c[2]));
      world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      objects.push_back(std::move(object));
    }
  }
  ~TDirectWorld() {
    for (auto& object : objects) world.removeCollisionObject(object.get());
  }

  float Cast(const float* p0, const float* p1) {
    const btVector3 from(p0[0], p0[1], p0[2]), to(p1[0], p1[1], p1[2]);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    world.rayTest(from, to, result);
    return result.hasHit() ? float(result.m_closestHitFraction) : 1.0f;
  }
};

int Bench(int scans, int beams) {
  NewtonWorld* engine = MakeEngineWorld();
  TDirectWorld direct;
  std::vector<float> starts, ends;
  MakeRays(scans, beams, starts, ends);
  const int rays = scans * beams;
  std::vector<float> single(rays), batch(rays), bullet(rays), normals(3 * size_t(rays));

  // Each round times every scan once per way, the ways in turn, so that all see the same machine.
  std::vector<double> singleMicros, batchMicros, bulletMicros;
  for (int round = 0; round < kRounds; ++round) {
    TimeSteps(scans, singleMicros, [&](int s) {
      for (int b = s * beams; b < (s + 1) * beams; ++b)
        single[b] = NewtonWorldRayCast(engine, &starts[3 * b], &ends[3 * b], nullptr, nullptr, nullptr);
    });
    TimeSteps(scans, batchMicros, [&](int s) {
      const size_t first = size_t(s) * size_t(beams);
      NewtonWorldRayCastBatch(engine, beams, &starts[3 * first], &ends[3 * first], nullptr, nullptr, &batch[first],
                              &normals[3 * first]);
    });
    TimeSteps(scans, bulletMicros, [&](int s) {
      for (int b = s * beams; b < (s + 1) * beams; ++b) bullet[b] = direct.Cast(&starts[3 * b], &ends[3 * b]);
    });
  }

  int hits = 0, batchDiffers = 0;
  float largestGap = 0;  // between the engine's and Bullet's fractions, in length units
  for (int i = 0; i < rays; ++i) {
    hits += single[i] < 1;
    batchDiffers += batch[i] != single[i];
    largestGap = std::max(largestGap, std::fabs(single[i] - bullet[i]) * kBeamLength);
  }
  auto perSecond = [&](const std::vector<double>& micros) { return beams / Median(micros) * 1e6; };
  std::printf("%d static boxes; %d scans of %d beams of length %.0f, %d rounds; %d of %d beams hit a box\n", kBoxes,
              scans, beams, double(kBeamLength), kRounds, hits, rays);
  std::printf("NewtonWorldRayCast, one ray a call:      %10.0f rays/s (median scan %.1f us)\n", perSecond(singleMicros),
              Median(singleMicros));
  std::printf("NewtonWorldRayCastBatch, a scan a call:  %10.0f rays/s (median scan %.1f us)\n", perSecond(batchMicros),
              Median(batchMicros));
  std::printf("Bullet's rayTest, one ray a call:        %10.0f rays/s (median scan %.1f us)\n", perSecond(bulletMicros),
              Median(bulletMicros));
  std::printf("batch fractions unlike single casts: %d; largest gap to Bullet's hit: %.2g\n", batchDiffers,
              double(largestGap));
  NewtonDestroy(engine);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("What ray casts through the engine interface cost, against Bullet's own.", "physics-ray-bench");
  vorlix::cli::SetUp(app);
  int scans = 200, beams = 360;
  app.add_option("--scans", scans, "Lidar scans to time in each way and round")
      ->check(CLI::Range(1, 1000000).description(""))
      ->type_name("N")
      ->capture_default_str();
  app.add_option("--beams", beams, "Beams in a scan")
      ->check(CLI::Range(1, 100000).description(""))
      ->type_name("N")
      ->capture_default_str();
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  return Bench(scans, beams);
}
