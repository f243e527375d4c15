#pragma once
// The bench built from its files: which world, which robot, and the running world made of them.
// Every program (the window, vorlix-sim, the Python package, the benchmarks) loads its world here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "world/CameraSampler.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

// Which world a program runs, as its options say.
struct TWorldRequest {
  std::string worldPath{};  // a world file; empty: the built-in world (or scenePath's)
  std::string scenePath{};  // a scene description of the earlier kind (see LoadSceneAsWorld), if no worldPath
  std::string robotPath{};  // a robot file for the first robot instead of the world's; empty: the world's
  // The hull mesh of every stock robot of the world (a robot without a file).
  std::string meshPath = "robot3.3ds";
  // The seed of the sensors' noise instead of the world file's.
  std::optional<std::uint64_t> seed{};
};

// The world model the request names, with its robot and hull in place. Throws what reading the
// files throws (each names its file).
TWorldModel LoadRequestedWorld(const TWorldRequest& request);

// Whether some robot of the model carries a camera.
bool HasCamera(const TWorldModel& model);

struct TBench {
  // Builds model's bodies and robots in a new world; throws what building a robot throws. When a
  // robot carries a camera and cameras is given, the sampler it makes draws them from time 0 on;
  // it is not called otherwise (an offscreen context costs a program that shows no picture).
  explicit TBench(TWorldModel model, const TCameraSamplerFactory& cameras = nullptr);

  // Declared first so that it outlives the world, whose bodies and robots point into its scene.
  TWorldModel model;
  // Null without a camera. Declared before the world, which borrows it.
  std::unique_ptr<TCameraSampler> cameraSampler;
  std::unique_ptr<TTestWorld> world;
};

// Reads the world the request names and builds it.
std::unique_ptr<TBench> LoadWorld(const TWorldRequest& request, const TCameraSamplerFactory& cameras = nullptr);
