#pragma once
// vorlix-sim's videos of runs: the world drawn offscreen after the frames of a run and piped to
// the encoder, a frame each 1/30 s of the run's CSV time (real seconds of the x5 clock), so that
// the video plays the run at the pace the window shows it.
#include <memory>
#include <optional>
#include <string>

#include <glm/mat4x4.hpp>

#include "video/VideoClock.h"
#include "video/VideoWriter.h"
#include "world/SensorDescription.h"
#include "world/TestWorld.h"
#include "world/WorldModel.h"

// What draws the frames: the offscreen renderer, in a build that has it.
class TVideoFrameDrawer;

enum class TVideoCameraKind {
  kStored,  // the world's stored camera, turned toward the first robot as the window starts it
  kFollow,  // behind and above the first robot, looking at its chassis
  kRobot,   // a camera sensor of the first robot
};

struct TVideoCamera {
  TVideoCameraKind kind = TVideoCameraKind::kStored;
  std::string sensor;  // kRobot: the sensor's name
};

struct TVideoSize {
  int width = 640, height = 480;
};

// The most pixels a side of a video may have: 8K's width, far beyond what drawing in software keeps up with.
inline constexpr int kLargestVideoSide = 7680;

// "follow", "stored" or "robot:NAME"; throws vorlix::Exception saying which values there are.
TVideoCamera ParseVideoCamera(const std::string& text);
// "WxH", both even (H.264's colours are halved each way) and from 2 to kLargestVideoSide; throws
// vorlix::Exception saying what a size must be.
TVideoSize ParseVideoSize(const std::string& text);

// The follow camera's place: kFollowBehind behind the chassis along its heading on the ground (the
// robot drives toward its -X axis), kFollowAbove above it, looking at the chassis's origin. Its
// rows 0 to 2 are the picture's right, up and backward axes, row 3 its place (as RenderFrom takes
// it). The heading ignores the chassis's tilt, so a bump shakes the picture no more than the robot.
inline constexpr float kFollowBehind = 60, kFollowAbove = 40;
inline constexpr double kFollowFieldOfView = 60;  // degrees across
glm::mat4 FollowEye(const glm::mat4& chassis);
// A camera sensor's eye on a chassis whose matrix is chassis (the robot frame): at its position,
// looking along its direction, the picture's up as near the robot's +Y as that direction allows.
glm::mat4 SensorEye(const glm::mat4& chassis, const TSensorDescription& camera);

struct TVideoRequest {
  std::string path;
  std::optional<TVideoSize> size;  // none: 640x480, or a camera sensor's own
  TVideoCamera camera;
};

class TRunVideo {
 public:
  // Starts the renderer and the encoder for a run in model; throws vorlix::Exception naming what is
  // missing (the encoder, an OpenGL context without a display, the first robot's camera sensor).
  TRunVideo(const TVideoRequest& request, const TWorldModel& model);
  ~TRunVideo();
  TRunVideo(const TRunVideo&) = delete;
  TRunVideo& operator=(const TRunVideo&) = delete;

  // After a frame of the run whose CSV row has time (seconds of real time): draws and encodes the
  // frames due. Throws vorlix::Exception when drawing or encoding fails.
  void AfterFrame(const TTestWorld& world, const TWorldModel& model, double time);
  // Waits for the encoder to write the file; throws as AfterFrame does.
  void Finish();

 private:
  TVideoCamera FCamera;
  std::optional<TSensorDescription> FSensor;  // kRobot's
  TVideoSize FSize;
  TVideoClock FClock{kVideoFramesPerSecond};
  std::unique_ptr<TVideoFrameDrawer> FDrawer;
  std::unique_ptr<TVideoWriter> FWriter;
};
