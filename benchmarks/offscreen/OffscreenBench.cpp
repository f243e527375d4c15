// offscreen-bench: pictures per second of wall time that the offscreen renderer draws of a world
// (default the built-in one) from an eye beside the first robot, as a camera sensor would take
// them, at each size asked for, with and without depth.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "cli/CommandLine.h"
#include "offscreen/OffscreenRenderer.h"
#include "world/Bench.h"
#include "world/SceneDescription.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// An eye 60 units behind and 25 above the first robot's start, looking at it: most of the picture
// is the ground, the robot, the pillar and the ball, as the window's start shows them.
glm::mat4 EyeBehindTheRobot(const glm::vec3& robot) {
  const glm::vec3 place = robot + glm::vec3(60, 25, 0);
  const glm::vec3 back = glm::normalize(place - robot);
  const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), back));
  glm::mat4 eye(1.0f);
  eye[0] = glm::vec4(right, 0);
  eye[1] = glm::vec4(glm::cross(back, right), 0);
  eye[2] = glm::vec4(back, 0);
  eye[3] = glm::vec4(place, 1);
  return eye;
}

struct TSize {
  int width, height;
};

TSize ParseSize(const std::string& text) {
  TSize size{0, 0};
  char x = 0;
  std::istringstream in(text);
  if (!(in >> size.width >> x >> size.height) || x != 'x' || size.width < 1 || size.height < 1)
    throw CLI::ValidationError("--size", "needs WIDTHxHEIGHT, not \"" + text + "\"");
  return size;
}

int Bench(const TWorldRequest& request, const std::vector<std::string>& sizes, double seconds) {
  const std::unique_ptr<TBench> bench = LoadWorld(request);
  const TGLBaseSceneObject& root = bench->model.scene->Scene().Objects();
  const glm::mat4 eye = EyeBehindTheRobot(glm::vec3(bench->world->Robots().front().startMatrix[3]));
  TOffscreenRenderer renderer;
  std::printf("%-10s %-6s %10s %12s %12s\n", "size", "depth", "pictures", "per second", "CPU ms each");
  for (const std::string& text : sizes) {
    const TSize size = ParseSize(text);
    for (const bool depth : {false, true}) {
      // The first picture makes the framebuffers and the meshes' display lists.
      renderer.RenderFrom(root, eye, 60, 0.5, 1000, size.width, size.height, depth);
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = CpuSeconds();
      int pictures = 0;
      double elapsed = 0;
      do {
        renderer.RenderFrom(root, eye, 60, 0.5, 1000, size.width, size.height, depth);
        ++pictures;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      } while (elapsed < seconds);
      const double cpu = CpuSeconds() - cpuStart;
      std::printf("%-10s %-6s %10d %12.1f %12.2f\n", text.c_str(), depth ? "yes" : "no", pictures, pictures / elapsed,
                  1000 * cpu / pictures);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Pictures per second of wall time of the offscreen renderer, without a display.", "offscreen-bench");
  vorlix::cli::SetUp(app);
  TWorldRequest request;
  std::vector<std::string> sizes{"640x480", "160x120"};
  double seconds = 3;
  app.add_option("--world", request.worldPath, "A world file to draw (default: the built-in world)")->type_name("FILE");
  app.add_option("--size", sizes, "Picture sizes, WIDTHxHEIGHT")->type_name("WxH")->capture_default_str();
  app.add_option("--seconds", seconds, "Wall time of each measurement")
      ->check(CLI::Range(0.1, 3600.0).description(""))
      ->capture_default_str();
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  try {
    return Bench(request, sizes, seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "offscreen-bench: %s\n", e.what());
    return 1;
  }
}
