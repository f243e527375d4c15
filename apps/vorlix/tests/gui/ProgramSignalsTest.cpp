// The vorlix program, run as a user runs it on a display, ended by SIGTERM (kill) or SIGINT
// (Ctrl-C): it closes as its close button closes it, with status 0 and the recording complete
// under its own name; also while an error box of the window's first show is open.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "testing/TempDir.h"
#include "testing/WaitUntil.h"
#include "world/DriveScript.h"

namespace {

// The program's window runs its frame clock: a frame is in the recording.
bool Recording(const std::string& path) {
  std::ifstream file(path);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return text.find("\nframe ") != std::string::npos;
}

TEST(ProgramSignals, EndTheProgramAsTheCloseButtonDoes) {
  const struct {
    const char* name;
    int signal;
    bool errorBox;  // the window's first show fails on the robot's hull and opens an error box
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGINT", SIGINT, false},
      {"SIGTERM with an error box open", SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string recording = dir.PathOf("f.txt");
    QStringList arguments{"--record", QString::fromStdString(recording)};
    if (c.errorBox) {
      std::ofstream(dir.PathOf("broken.3ds")) << "not a 3DS file";
      std::ofstream(dir.PathOf("robot.json")) << R"({"Robot": {"Mass": 15, "WheelsRadius": 5, "WheelsWidth": 2,
          "WheelsMass": 0.2, "WheelsPosition": 3, "WheelsDistance": 25, "CasterPosition": -10, "MaxWheelSpeed": 5,
          "MotorTorque": 1000, "Hull": {"File": "broken.3ds"}}})";
      arguments << "--robot" << QString::fromStdString(dir.PathOf("robot.json"));
    }
    QProcess vorlix;
    // The window's own tests run with the leak check; here Qt's platform plugins would fail the
    // program for what they keep to the end of the process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    vorlix.setProcessEnvironment(environment);
    vorlix.setWorkingDirectory(QCoreApplication::applicationDirPath());
    vorlix.start(QCoreApplication::applicationDirPath() + "/vorlix", arguments);
    ASSERT_TRUE(vorlix.waitForStarted());
    ASSERT_TRUE(
        WaitUntil([&] { return Recording(recording + ".partial") || vorlix.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(vorlix.state(), QProcess::Running) << vorlix.readAllStandardError().toStdString();
    ASSERT_EQ(kill(pid_t(vorlix.processId()), c.signal), 0);
    ASSERT_TRUE(vorlix.waitForFinished(60000));
    EXPECT_EQ(vorlix.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vorlix.exitCode(), 0) << vorlix.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(recording));
    EXPECT_FALSE(std::filesystem::exists(recording + ".partial"));
    // Its last row, written as it closes; a world whose robot was not built has none.
    if (!c.errorBox) {
      EXPECT_FALSE(ReadDrive(recording).lastRow.empty()) << "the recording is complete";
    }
  }
}

}  // namespace
