// A Python controller driving in the window: its name on the status line, held keys over it, its
// failure in an error box while the window and the keyboard go on, and its recording replayed by
// vorlix-sim without it.
#include <fstream>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include "EmbeddedPython.h"
#include "MainWindowFixture.h"
#include "testing/MessageBoxCloser.h"
#include "testing/TempDir.h"
#include "testing/WaitUntil.h"
#include "world/DriveScript.h"

namespace {

// One interpreter for the whole test program, as the program has one.
TEmbeddedPython& Python() {
  // Made at the first call and kept until the program exits, so it outlives each test's window and
  // the controller that window holds.
  static TEmbeddedPython python;
  return python;
}

class Controller : public MainWindowFixture {
 protected:
  std::string Write(const std::string& name, const std::string& source) {
    const std::string path = dir.PathOf(name);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed on.
    std::ofstream(path) << source;
    return path;
  }
  // Both tests call this before OpenWindow, so the controller is in place when the window opens.
  void Drive(const std::string& path) { form->DriveSession().SetController(Python().LoadController(path)); }

  TTempDir dir;
};

TEST_F(Controller, ARaisingControllerIsShownAndStoppedAndTheKeyboardDrivesOn) {
  Drive(Write("raising.py",
              "calls = 0\n"
              "def control(state):\n"
              "    global calls\n"
              "    calls += 1\n"
              "    if calls > 20:\n"
              "        raise ValueError('lost the line')\n"
              "    return 0.5, 0.5\n"));
  // Must exist before the window opens, since the error box appears while frames are running and
  // would otherwise wait for a user.
  TMessageBoxCloser closer;
  OpenWindow();
  EXPECT_TRUE(form->StatusBar1->currentMessage().contains("   controller raising.py"))
      << form->StatusBar1->currentMessage().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return closer.Texts().size() == 1; }));
  const QString text = closer.Texts()[0];
  EXPECT_TRUE(text.startsWith("the controller raising.py failed:\nTraceback (most recent call last):"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("line 6, in control")) << text.toStdString();
  EXPECT_TRUE(text.contains("ValueError: lost the line")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("The controller is stopped; the keyboard drives.")) << text.toStdString();
  EXPECT_EQ(form->DriveSession().Controller(), nullptr);

  // The program lives: frames go on, the keyboard drives, the status line no longer names it.
  QTest::keyPress(form.get(), Qt::Key_Z);
  WaitFrames(2);
  // Z drives the left wheel at -1, a value this controller does not return, so the command can
  // only come from the keyboard.
  EXPECT_EQ(form->World().LeftSpeed(), -1.0f);
  QTest::keyRelease(form.get(), Qt::Key_Z);
  WaitFrames(1);
  EXPECT_FALSE(form->StatusBar1->currentMessage().contains("controller"));
}

TEST_F(Controller, HeldKeysOverrideItAndItsRecordingReplaysWithoutIt) {
  Drive(Write("turn.py", "def control(state):\n    return 0.3, 0.8\n"));
  const std::string file = dir.PathOf("drive.txt");
  form->DriveSession().StartRecording(file);
  OpenWindow();
  WaitFrames(5);
  // Exact comparison works because 0.3 and 0.8 from Python are rounded to the same floats as the
  // literals.
  EXPECT_EQ(form->World().LeftSpeed(), 0.3f);
  EXPECT_EQ(form->World().RightSpeed(), 0.8f);
  QTest::keyPress(form.get(), Qt::Key_Z);
  WaitFrames(3);
  EXPECT_EQ(form->World().LeftSpeed(), -1.0f);
  QTest::keyRelease(form.get(), Qt::Key_Z);
  WaitFrames(3);
  // No call sets the controller again: it takes over by itself once the key is up.
  EXPECT_EQ(form->World().RightSpeed(), 0.8f);
  // The recording is finished before it is read back below.
  form->DriveSession().FinishRecording();
  form->close();

  const TDriveScript recording = ReadDrive(file);
  const auto count = [&](auto predicate) {
    return std::count_if(recording.events.begin(), recording.events.end(), predicate);
  };
  // Controller frames are recorded as the wheel commands themselves, which is why a replay can do
  // without the Python file.
  EXPECT_GT(count([](const TDriveEvent& e) { return e.commanded && e.left == 0.3f && e.right == 0.8f; }), 5);
  // Frames under a held key are recorded by the key instead, with no command.
  EXPECT_GT(count([](const TDriveEvent& e) { return e.frame && !e.commanded && e.keys == "Z"; }), 0);

  QProcess replay;
  replay.setWorkingDirectory(QCoreApplication::applicationDirPath());
  replay.start(QCoreApplication::applicationDirPath() + "/vorlix-sim", {"run", QString::fromStdString(file)});
  ASSERT_TRUE(replay.waitForFinished(60000));
  EXPECT_EQ(replay.exitCode(), 0) << replay.readAllStandardError().toStdString();
  const std::string out = replay.readAllStandardOutput().toStdString();
  // The search starts before the final newline and so finds the one ahead of the last row: for
  // "a\nb\n" it starts at index 2, finds index 1 and yields "b\n".
  const std::string lastRow = out.substr(out.rfind('\n', out.size() - 2) + 1);
  // Comparing the text of the last row requires the replay to end in the same printed state as the
  // window's drive.
  EXPECT_EQ(lastRow, recording.lastRow + "\n");
}

}  // namespace
