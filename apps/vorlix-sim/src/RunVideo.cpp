/*
 * Parses the video options and turns a run into encoded frames. The constructor settles the camera
 * and picture size, then starts the encoder and the drawer. After that, each AfterFrame call asks
 * FClock how many video frames are due, draws the world through the chosen eye and hands the
 * pixels to FWriter. Finish comes last. The eyes come from LookingAt, which FollowEye and
 * SensorEye feed with a place, a target and an up direction taken from the chassis matrix.
 */
#include "RunVideo.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <glm/glm.hpp>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#ifdef VORLIX_OFFSCREEN_PICTURES
#include "WorldPicture.h"
#include "offscreen/OffscreenRenderer.h"
#endif

namespace {

constexpr char SBadCamera[] = "{}: one of follow, stored, robot:NAME (a camera sensor of the first robot)";
constexpr char SBadSize[] = "{}: WxH, each even and from 2 to {}";
constexpr char SNoCameraSensor[] = "--video-camera robot:{}: the first robot ({}) has no camera sensor {}{}";
constexpr char SCameraSensors[] = " (its cameras: {})";
constexpr char SNoOffscreen[] = "this build draws no videos: it was built without the renderer (VORLIX_GUI off)";
constexpr char SNoRobot[] = "the video follows the first robot, which is not built";

// The place nearest to the follow camera's sight line that it looks at: the chassis's origin.
glm::mat4 LookingAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up) {
  // The eye looks along minus back, so back runs from target to eye; the two must differ, or there
  // is no direction to normalize.
  const glm::vec3 back = glm::normalize(eye - target);
  glm::vec3 right = glm::cross(up, back);
  // Looking straight along up: any right across it will do.
  right = glm::length(right) > 1e-6f ? glm::normalize(right) : glm::normalize(glm::cross(glm::vec3(0, 0, 1), back));
  // glm's m[i] is a column, and these four are what the header calls rows 0 to 3. back and right
  // are perpendicular unit vectors, so their cross product needs no normalizing.
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(right, 0);
  m[1] = glm::vec4(glm::cross(back, right), 0);
  m[2] = glm::vec4(back, 0);
  m[3] = glm::vec4(eye, 1);
  return m;
}

// Unused in a build without the renderer.
[[maybe_unused]] glm::mat4 ChassisMatrix(const TTestWorld& world) {
  if (world.Robots().empty() || !world.Robots().front().Ready()) throw vorlix::Exception(SNoRobot);
  glm::mat4 m;
  // Newton fills 16 consecutive floats with the position in the last four, which glm then reads as
  // m[3].
  NewtonBodyGetMatrix(world.Robots().front().robot->ChassisBody(), &m[0][0]);
  return m;
}

}  // namespace

#ifdef VORLIX_OFFSCREEN_PICTURES
class TVideoFrameDrawer {
 public:
  TOffscreenRenderer renderer;
};
#else
class TVideoFrameDrawer {
 public:
  // Throwing here makes TRunVideo's constructor fail, so a build without the renderer has no
  // TRunVideo whose AfterFrame could skip the drawing silently.
  TVideoFrameDrawer() { throw vorlix::Exception(SNoOffscreen); }
};
#endif

TVideoCamera ParseVideoCamera(const std::string& text) {
  if (text == "follow") return {TVideoCameraKind::kFollow, ""};
  if (text == "stored") return {TVideoCameraKind::kStored, ""};
  constexpr std::string_view kRobotPrefix = "robot:";
  // The strict > turns away a bare "robot:", which names no sensor.
  if (text.size() > kRobotPrefix.size() && text.compare(0, kRobotPrefix.size(), kRobotPrefix) == 0)
    return {TVideoCameraKind::kRobot, text.substr(kRobotPrefix.size())};
  throw vorlix::Exception(FormatMessage(SBadCamera, text));
}

TVideoSize ParseVideoSize(const std::string& text) {
  const auto fail = [&] { throw vorlix::Exception(FormatMessage(SBadSize, text, kLargestVideoSide)); };
  const std::size_t x = text.find('x');
  if (x == std::string::npos) fail();
  TVideoSize size;
  const char* end = text.data() + text.size();
  const auto width = std::from_chars(text.data(), text.data() + x, size.width);
  const auto height = std::from_chars(text.data() + x + 1, end, size.height);
  // Both numbers must use up their whole part: "640x480x2" fails because the height stops at the
  // second x, short of end.
  if (width.ec != std::errc() || width.ptr != text.data() + x || height.ec != std::errc() || height.ptr != end) fail();
  for (const int side : {size.width, size.height})
    if (side < 2 || side > kLargestVideoSide || side % 2 != 0) fail();
  return size;
}

glm::mat4 FollowEye(const glm::mat4& chassis) {
  const glm::vec3 centre(chassis[3]);
  // The robot drives toward its -X axis, so its +X axis, flattened onto the ground, points behind
  // it. An unturned chassis at the origin gives (1, 0, 0) and an eye at (60, 40, 0).
  glm::vec3 behind(chassis[0].x, 0, chassis[0].z);
  // A chassis standing on its nose or tail has no heading on the ground: look from +X.
  behind = glm::length(behind) > 1e-3f ? glm::normalize(behind) : glm::vec3(1, 0, 0);
  return LookingAt(centre + kFollowBehind * behind + glm::vec3(0, kFollowAbove, 0), centre, glm::vec3(0, 1, 0));
}

glm::mat4 SensorEye(const glm::mat4& chassis, const TSensorDescription& camera) {
  // The 3x3 part drops the translation, so directions are only turned; the position adds it back.
  const glm::mat3 turn(chassis);
  const glm::vec3 eye = glm::vec3(chassis[3]) + turn * camera.position;
  return LookingAt(eye, eye + turn * camera.direction, turn * glm::vec3(0, 1, 0));
}

TRunVideo::TRunVideo(const TVideoRequest& request, const TWorldModel& model) : FCamera(request.camera) {
  if (FCamera.kind == TVideoCameraKind::kRobot) {
    const TRobotModel& robot = model.robots.front();
    std::string cameras;
    for (const TSensorDescription& sensor : robot.description.sensors) {
      if (sensor.type != TSensorType::kCamera) continue;
      // If two cameras share the name, the later one wins.
      if (sensor.name == FCamera.sensor) FSensor = sensor;
      cameras += (cameras.empty() ? "" : ", ") + sensor.name;
    }
    if (!FSensor)
      throw vorlix::Exception(FormatMessage(SNoCameraSensor, FCamera.sensor, robot.name, FCamera.sensor,
                                            cameras.empty() ? "" : FormatMessage(SCameraSensors, cameras)));
    FSize = {FSensor->width, FSensor->height};
  }
  // A requested size overrides the sensor's, which has already replaced the default 640x480.
  if (request.size) FSize = *request.size;
  // The encoder first: a missing ffmpeg is the likelier failure, and the cheaper one to find.
  FWriter = std::make_unique<TVideoWriter>(request.path, FSize.width, FSize.height);
  FDrawer = std::make_unique<TVideoFrameDrawer>();
}

// Defined here because unique_ptr needs the complete TVideoFrameDrawer to delete it, and the
// header only declares that class.
TRunVideo::~TRunVideo() = default;

void TRunVideo::AfterFrame(const TTestWorld& world, const TWorldModel& model, double time) {
  const std::int64_t due = FClock.FramesDue(time);
  if (due == 0) return;
#ifdef VORLIX_OFFSCREEN_PICTURES
  TOffscreenRenderer& renderer = FDrawer->renderer;
  const TGLBaseSceneObject& root = model.scene->Scene().Objects();
  TOffscreenPicture picture;
  switch (FCamera.kind) {
    case TVideoCameraKind::kStored:
      // As run --picture draws it: the window's view at its start.
      picture = WorldPicture(renderer, world, model, FSize.width, FSize.height);
      break;
    case TVideoCameraKind::kFollow:
      picture = renderer.RenderFrom(root, FollowEye(ChassisMatrix(world)), kFollowFieldOfView, 1, 5000, FSize.width,
                                    FSize.height);
      break;
    case TVideoCameraKind::kRobot:
      // FSensor is set for this kind, as the constructor throws otherwise.
      picture = renderer.RenderFrom(root, SensorEye(ChassisMatrix(world), *FSensor), FSensor->fieldOfView,
                                    FSensor->nearDistance, FSensor->farDistance, FSize.width, FSize.height);
      break;
  }
  // One picture serves all the frames due: with 3 due, it is drawn once and added three times,
  // which keeps the video in step with the run's time.
  for (std::int64_t i = 0; i < due; ++i) FWriter->AddFrame(picture.rgb.data(), picture.rgb.size());
#else
  (void)world;
  (void)model;
#endif
}

void TRunVideo::Finish() { FWriter->Finish(); }
