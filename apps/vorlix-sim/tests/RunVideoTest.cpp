// Videos of runs from vorlix-sim: their frames, size and camera, and a run that a failed video
// leaves whole. Run without a display: the frames are drawn offscreen.
#include "RunVideo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "base/Errors.h"
#include "testing/ProgramOutput.h"
#include "testing/TempDir.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// S, a turn in place, S again and a stop: a robot that moves in every part of the video.
constexpr char kDrive[] = "0 S\n1 QE\n2 S\n3 -\n";

class RunVideo : public ::testing::Test {
 protected:
  void SetUp() override { std::ofstream(Script()) << kDrive; }
  std::string Script() const { return dir.PathOf("drive.txt"); }
  // vorlix-sim run with these options over the script: the CSV into csvName, its messages in text.
  TProgramOutput Sim(const std::string& options, const std::string& csvName,
                     const std::string& environment = "") const {
    const std::string messages = dir.PathOf(csvName + ".err");
    // In braces: the runner's own redirection of standard error comes after these.
    TProgramOutput run = RunProgram("{ " + environment + " " + VORLIX_SIM + " run " + options + " '" + Script() +
                                    "' >'" + dir.PathOf(csvName) + "' 2>'" + messages + "'; }");
    run.text += Contents(messages);
    return run;
  }
  // Compared whole, printed neither: a CSV is thousands of characters.
  bool SameCsv(const std::string& a, const std::string& b) const {
    return Contents(dir.PathOf(a)) == Contents(dir.PathOf(b)) && !Contents(dir.PathOf(a)).empty();
  }
  // "width,height,frames" as ffprobe counts them.
  static std::string Probe(const std::string& video) {
    return RunProgram(
               "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
               "stream=width,height,nb_read_frames -of csv=p=0 '" +
               video + "'")
        .text;
  }
  TTempDir dir;
};

struct TVideoCase {
  const char* name;
  const char* run;     // the run's options
  const char* video;   // the video's
  const char* probed;  // width,height,frames
};

class RunVideoFrames : public RunVideo, public ::testing::WithParamInterface<TVideoCase> {};

// A frame per 1/30 s of the CSV's time, whatever the run's frames, and the run as it is without one.
TEST_P(RunVideoFrames, AreThirtyASecondOfTheRunsTime) {
  const TVideoCase& c = GetParam();
  const std::string video = dir.PathOf("run.mp4");
  const TProgramOutput run = Sim(std::string(c.run) + " " + c.video + " --video '" + video + "'", "video.csv");
  ASSERT_EQ(run.status, 0) << run.text;
  EXPECT_EQ(Probe(video), std::string(c.probed) + "\n");
  const TProgramOutput plain = Sim(c.run, "plain.csv");
  ASSERT_EQ(plain.status, 0) << plain.text;
  EXPECT_TRUE(SameCsv("video.csv", "plain.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunVideoFrames,
    ::testing::Values(TVideoCase{"FourSeconds", "--duration 4", "", "640,480,120"},
                      TVideoCase{"FollowAtItsSize", "--duration 4", "--video-camera follow --video-size 320x240",
                                 "320,240,120"},
                      TVideoCase{"FramesLongerThanTheVideos", "--duration 1 --frame 0.1", "", "640,480,30"},
                      // A robot's camera at its own size: robots/camera.json's eye is 160 x 120.
                      TVideoCase{"ARobotsCameraAtItsSize", "--duration 1 --robot robots/camera.json",
                                 "--video-camera robot:eye", "160,120,30"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both are taken after the frames: neither may take the other's place.
TEST_F(RunVideo, AndAPictureOfTheRunAreBothWritten) {
  const std::string video = dir.PathOf("run.mp4"), picture = dir.PathOf("end.png");
  const TProgramOutput run = Sim("--duration 1 --video '" + video + "' --picture '" + picture + "'", "run.csv");
  ASSERT_EQ(run.status, 0) << run.text;
  EXPECT_EQ(Probe(video), "640,480,30\n");
  EXPECT_FALSE(Contents(picture).empty());
}

TEST_F(RunVideo, WithoutTheEncoderWritesTheWholeRunAndFails) {
  const TProgramOutput plain = Sim("--duration 2", "plain.csv");
  ASSERT_EQ(plain.status, 0) << plain.text;
  const TProgramOutput run = Sim("--duration 2 --video run.mp4", "video.csv", "env PATH=/nonexistent");
  EXPECT_EQ(run.status, 1) << run.text;
  EXPECT_NE(run.text.find("ffmpeg: not found"), std::string::npos) << run.text;
  EXPECT_TRUE(SameCsv("video.csv", "plain.csv"));
}

TEST_F(RunVideo, OptionsOutOfTheirValuesAreUsageErrors) {
  for (const char* options : {"--video run.mp4 --video-camera sideways",
                              "--video run.mp4 --video-camera robot:", "--video run.mp4 --video-size 641x480",
                              "--video run.mp4 --video-size 640", "--video-camera follow"}) {
    const TProgramOutput run = Sim(options, "run.csv");
    EXPECT_EQ(run.status, 2) << options << ": " << run.text;
  }
}

TEST(VideoCameraEye, FollowsBehindAndAboveWhateverTheTilt) {
  // A chassis at (10, 5, 0) driving toward -Z (its X axis along +Z), pitched nose-up by 20 degrees.
  glm::mat4 chassis = glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(0, 1, 0));
  chassis = glm::rotate(chassis, glm::radians(20.0f), glm::vec3(0, 0, 1));
  chassis[3] = glm::vec4(10, 5, 0, 1);
  const glm::mat4 eye = FollowEye(chassis);
  const glm::vec3 place(eye[3]);
  EXPECT_NEAR(glm::distance(place, glm::vec3(10, 5 + kFollowAbove, kFollowBehind)), 0, 1e-4);
  // It looks at the chassis (along -row 2), upright.
  const glm::vec3 toChassis = glm::normalize(glm::vec3(10, 5, 0) - place);
  EXPECT_NEAR(glm::dot(-glm::vec3(eye[2]), toChassis), 1, 1e-5);
  EXPECT_NEAR(eye[0].y, 0, 1e-5);
  EXPECT_GT(eye[1].y, 0.5f);
}

TEST(VideoCameraEye, OfASensorLooksAlongItsDirectionOnTheRobot) {
  TSensorDescription camera;
  camera.type = TSensorType::kCamera;
  camera.position = {-10, 8, 0};
  camera.direction = {-1, 0, 0};
  glm::mat4 chassis = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
  chassis[3] = glm::vec4(0, 3, 0, 1);
  const glm::mat4 eye = SensorEye(chassis, camera);
  // Turned a quarter turn about +Y, the robot's -X is the world's +Z.
  EXPECT_NEAR(glm::distance(glm::vec3(eye[3]), glm::vec3(0, 11, 10)), 0, 1e-4);
  EXPECT_NEAR(glm::distance(-glm::vec3(eye[2]), glm::vec3(0, 0, 1)), 0, 1e-5);
  EXPECT_NEAR(glm::distance(glm::vec3(eye[1]), glm::vec3(0, 1, 0)), 0, 1e-5);
}

TEST(VideoOptions, ReadSizesAndCameras) {
  EXPECT_EQ(ParseVideoSize("320x240").width, 320);
  EXPECT_EQ(ParseVideoSize("320x240").height, 240);
  for (const char* bad : {"320", "x240", "320x", "320x241", "0x0", "-2x2", "320x240x2", "99999x2", " 320x240"})
    EXPECT_THROW(ParseVideoSize(bad), vorlix::Exception) << bad;
  EXPECT_EQ(ParseVideoCamera("robot:front").kind, TVideoCameraKind::kRobot);
  EXPECT_EQ(ParseVideoCamera("robot:front").sensor, "front");
  EXPECT_EQ(ParseVideoCamera("follow").kind, TVideoCameraKind::kFollow);
  EXPECT_THROW(ParseVideoCamera("Follow"), vorlix::Exception);
}

}  // namespace
