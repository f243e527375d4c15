// Recording a drive in the window and replaying it, without a window (vorlix-sim) and in the
// window: the rows must match to the last digit, whatever the frame times were.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "MainWindowFixture.h"
#include "world/DriveScript.h"
#include "world/DriveSession.h"
#include "world/StateTable.h"

namespace {

// What a finished child process left behind. The status stays -1 when the program did not start,
// ran out of time or crashed, so a test expecting 0 or 1 cannot pass on such a run.
struct TProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs a program of the build (beside this test) to its end.
TProgramRun RunProgram(const QString& name, const QStringList& arguments, int timeoutMs = 60000) {
  QProcess process;
  process.setWorkingDirectory(QCoreApplication::applicationDirPath());
  process.start(QCoreApplication::applicationDirPath() + "/" + name, arguments);
  TProgramRun run;
  // The wait also fails when the program could not be started. The second wait lets the killed
  // process end before its QProcess is destroyed; out and err stay empty on this path.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

// Trailing newlines are skipped before the line's start is sought: in "a\nb\n" end is 2 and start
// is 1, which gives "b". Text without an inner newline is taken from its beginning, and empty text
// or bare newlines give "".
std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// A file that cannot be opened reads as "", so a caller may poll for one that does not exist yet.
std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test a folder named after the process id, so that test processes running at once do
// not share files. The window is left unopened, because a test first sets up its recording or
// replay.
class RecordReplay : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("vorlix-record-replay-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Hold(Qt::Key key, int frames) {
    QTest::keyPress(form.get(), key);
    WaitFrames(frames);
    QTest::keyRelease(form.get(), key);
  }

  std::filesystem::path dir_;
};

TEST_F(RecordReplay, ADriveRecordedInTheWindowReplaysWithoutAWindowToTheSameLastRow) {
  const std::string file = Path("drive.txt");
  // Started before the window opens, so that the recording covers the drive from its beginning.
  form->DriveSession().StartRecording(file);
  OpenWindow();
  Hold(Qt::Key_S, 12);
  Hold(Qt::Key_Q, 8);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  Hold(Qt::Key_D, 6);
  WaitFrames(3);
  form->DriveSession().FinishRecording();
  form->close();

  const TDriveScript recording = ReadDrive(file);
  ASSERT_FALSE(recording.lastRow.empty());
  const auto has = [&](auto predicate) {
    return std::any_of(recording.events.begin(), recording.events.end(), predicate);
  };
  // Without these checks an idle drive that lost the keys or the reset could still match its
  // replay.
  EXPECT_TRUE(has([](const TDriveEvent& e) { return e.frame && e.keys == "S"; }));
  EXPECT_TRUE(has([](const TDriveEvent& e) { return e.frame && e.keys == "Q"; }));
  EXPECT_TRUE(has([](const TDriveEvent& e) { return e.reset; }));

  const TProgramRun replay = RunProgram("vorlix-sim", {"run", QString::fromStdString(file)});
  EXPECT_EQ(replay.status, 0) << replay.err;
  // Compared as text, so a difference in the last printed digit fails.
  EXPECT_EQ(LastLine(replay.out), recording.lastRow);
  EXPECT_NE(replay.err.find("the last row matches the recording's"), std::string::npos) << replay.err;
}

TEST_F(RecordReplay, AHandWrittenScriptPlaysInTheWindowAndEndsWhereVorlixSimSays) {
  const std::string file = Path("hand.txt");
  std::ofstream(file) << "# a pivot, a reset, a turn\n0 S\n0.25 Q\n0.4 reset\n0.45 D\n0.6 -\n";
  form->DriveSession().StartReplay(ReadDrive(file).events, "hand.txt");
  OpenWindow();
  // The keyboard does not drive while the replay plays (S gives +1 on both wheels in one frame).
  QTest::keyPress(form.get(), Qt::Key_Z);
  WaitFrames(3);
  // Z alone drives both wheels at -1, as the end of this test shows, so any other speed means the
  // key was ignored.
  EXPECT_NE(form->World().RightSpeed(), -1.0f);
  const QString status = form->StatusBar1->currentMessage();
  EXPECT_TRUE(status.contains("replaying hand.txt: ")) << status.toStdString();
  // The expected length is 1.6 s, one second past the script's last event at 0.6. It is formatted
  // by the locale, whose decimal separator may not be a point.
  EXPECT_TRUE(status.endsWith(" of " + QLocale().toString(1.6, 'f', 2) + " s")) << status.toStdString();
  // Released before the replay ends, so that the key is not still held when the keyboard takes
  // over.
  QTest::keyRelease(form.get(), Qt::Key_Z);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->DriveSession().Replaying(); }, 60000));
  const std::string windowRow = form->DriveSession().ReplayLastRow();
  const TProgramRun run = RunProgram("vorlix-sim", {"run", QString::fromStdString(file)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(windowRow, LastLine(run.out));

  // At the end the keyboard drives again.
  QTest::keyPress(form.get(), Qt::Key_Z);
  WaitFrames(2);
  EXPECT_EQ(form->World().LeftSpeed(), -1.0f);
  EXPECT_EQ(form->World().RightSpeed(), -1.0f);
  QTest::keyRelease(form.get(), Qt::Key_Z);
  EXPECT_FALSE(form->StatusBar1->currentMessage().contains("replaying"));
}

// The program itself, killed while it records: FILE keeps what it held, and every frame written so
// far waits beside it.
TEST_F(RecordReplay, AKilledWindowLeavesTheFileAsItWasAndThePartialRecordingBesideIt) {
  const std::string file = Path("kept.txt");
  std::ofstream(file) << "0 S\n";
  QProcess window;
  window.setWorkingDirectory(QCoreApplication::applicationDirPath());
  window.start(QCoreApplication::applicationDirPath() + "/vorlix", {"--record", QString::fromStdString(file)});
  ASSERT_TRUE(window.waitForStarted());
  const auto frames = [&] {
    std::istringstream text(Contents(file + ".partial"));
    int count = 0;
    // rfind with position 0 matches only at the line's start, so other rows are not counted.
    for (std::string line; std::getline(text, line);) count += line.rfind("frame ", 0) == 0 ? 1 : 0;
    return count;
  };
  // The result is asserted only after the kill, so the program is ended on failure too and its
  // error output can be shown.
  const bool recorded = QTest::qWaitFor([&] { return frames() >= 10; }, 30000);
  window.kill();
  window.waitForFinished();
  ASSERT_TRUE(recorded) << window.readAllStandardError().toStdString();
  EXPECT_EQ(Contents(file), "0 S\n");
  const TDriveScript partial = ReadDrive(file + ".partial");
  EXPECT_GE(partial.events.size(), 10u);
  // A killed program cannot finish its recording, so the partial file has frames but no last row.
  EXPECT_TRUE(partial.lastRow.empty());
}

TEST_F(RecordReplay, ABadFileIsAnErrorBeforeTheWindowOpens) {
  std::ofstream(Path("bad.txt")) << "frame 0.016 S\nframe 0.016 X\n";
  const struct {
    QStringList arguments;
    std::string error;
  } cases[] = {
      {{"--record", QString::fromStdString(Path("no-such-folder/drive.txt"))}, "cannot record to"},
      {{"--replay", QString::fromStdString(Path("bad.txt"))}, "line 2: "},
      {{"--replay", QString::fromStdString(Path("no-such-file.txt"))}, "no-such-file.txt"},
  };
  for (const auto& c : cases) {
    // A program that opened its window instead of failing would run into the 20 s limit and return
    // -1, not 1.
    const TProgramRun run = RunProgram("vorlix", c.arguments, 20000);
    EXPECT_EQ(run.status, 1) << c.arguments.join(' ').toStdString();
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
}

}  // namespace
