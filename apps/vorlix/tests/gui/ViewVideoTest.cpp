// vorlix --record-video as a user runs it: the view recorded while the world runs, finished when
// Ctrl-C (SIGINT) closes the window, a frame for each 1/6 s of simulated time the world ran.
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "testing/ProgramOutput.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"
#include "world/DriveScript.h"

namespace {

// The real seconds the recording's frames add up to, once it has a frame.
double RecordedSeconds(const std::string& path) {
  try {
    double seconds = 0;
    for (const TDriveEvent& event : ReadDrive(path).events) seconds += event.frame ? event.deltaTime : 0;
    return seconds;
  } catch (const std::exception&) {
    return 0;  // not written in full yet
  }
}

TEST(ViewVideo, HoldsAFrameForEachSixthOfASecondTheWorldRan) {
  TTempDir dir;
  const std::string video = dir.PathOf("view.mp4");
  const std::string recording = dir.PathOf("drive.txt");
  QProcess vorlix;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
  vorlix.setProcessEnvironment(environment);
  vorlix.setWorkingDirectory(QCoreApplication::applicationDirPath());
  vorlix.start(QCoreApplication::applicationDirPath() + "/vorlix",
               {"--record-video", QString::fromStdString(video), "--record", QString::fromStdString(recording)});
  ASSERT_TRUE(vorlix.waitForStarted());
  // Half a second of frames is 2.5 s of simulated time at x5: 15 of the video's frames.
  ASSERT_TRUE(WaitUntil(
      [&] { return RecordedSeconds(recording + ".partial") >= 0.5 || vorlix.state() == QProcess::NotRunning; }, 60000));
  ASSERT_EQ(vorlix.state(), QProcess::Running) << vorlix.readAllStandardError().toStdString();
  ASSERT_EQ(kill(pid_t(vorlix.processId()), SIGINT), 0);
  ASSERT_TRUE(vorlix.waitForFinished(60000));
  EXPECT_EQ(vorlix.exitCode(), 0) << vorlix.readAllStandardError().toStdString();

  // The recording's last row holds the run's time, seconds of the x5 clock: 30 frames each.
  const std::string lastRow = ReadDrive(recording).lastRow;
  ASSERT_FALSE(lastRow.empty());
  const double seconds = std::strtod(lastRow.c_str(), nullptr);
  const TProgramOutput probe = RunProgram(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=width,height,nb_read_frames "
      "-of csv=p=0 '" +
      video + "'");
  ASSERT_EQ(probe.status, 0) << probe.text;
  int width = 0, height = 0, frames = 0;
  ASSERT_EQ(std::sscanf(probe.text.c_str(), "%d,%d,%d", &width, &height, &frames), 3) << probe.text;
  EXPECT_GT(width, 100);
  EXPECT_GT(height, 100);
  // A frame on the edge of a period may fall either side of it once the time is rounded to the row's.
  EXPECT_NEAR(frames, seconds * 30, 1) << "over " << seconds << " s";
  EXPECT_GE(frames, 15);
}

}  // namespace
