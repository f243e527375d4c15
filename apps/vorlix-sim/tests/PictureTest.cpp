// vorlix-sim run --picture: the world drawn offscreen into a PNG, with no display at all (this
// test runs with DISPLAY unset).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <QImage>
#include <QString>

#include "testing/ProgramOutput.h"
#include "testing/TempDir.h"

namespace {

// Runs vorlix-sim run with a drive that backs up for half a second, then stands braked (the run
// lasts 1.5 s); what it prints comes back, the CSV first.
TProgramOutput Sim(const TTempDir& dir, const std::string& arguments) {
  const std::string drive = dir.PathOf("drive.txt");
  std::ofstream(drive) << "0 Z\n0.5 -\n";
  return RunProgram(std::string(VORLIX_SIM) + " run " + arguments + " " + drive);
}

QImage Picture(const std::string& path) { return QImage(QString::fromStdString(path)); }

TEST(RunPicture, WritesAnOpaquePngOfTheWorldWithoutADisplay) {
  ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "the test must run without a display";
  TTempDir dir;
  const TProgramOutput atEnd = Sim(dir, "--picture " + dir.PathOf("end.png"));
  ASSERT_EQ(atEnd.status, 0) << atEnd.text;
  const QImage end = Picture(dir.PathOf("end.png"));
  // The window's view at its stored size, red, green and blue only.
  ASSERT_EQ(end.size(), QSize(530, 573));
  EXPECT_FALSE(end.hasAlphaChannel());
  EXPECT_EQ(end.pixelColor(5, 5), QColor(Qt::black)) << "the sky";
  EXPECT_NE(end.pixelColor(5, 567), QColor(Qt::black)) << "the ground";

  // The camera follows the robot as the window's does: half a second in, backing up, it stood
  // elsewhere in the picture than at the end, a second later.
  const TProgramOutput early = Sim(dir, "--picture " + dir.PathOf("early.png") + " --picture-at 0.5");
  ASSERT_EQ(early.status, 0) << early.text;
  const QImage atHalf = Picture(dir.PathOf("early.png"));
  ASSERT_EQ(atHalf.size(), end.size());
  EXPECT_NE(atHalf, end);

  const TProgramOutput small = Sim(dir, "--picture " + dir.PathOf("small.png") + " --picture-size 160x120");
  ASSERT_EQ(small.status, 0) << small.text;
  EXPECT_EQ(Picture(dir.PathOf("small.png")).size(), QSize(160, 120));
}

TEST(RunPicture, RefusesWhatItCannotDraw) {
  TTempDir dir;
  const std::string png = dir.PathOf("p.png");
  struct TCase {
    std::string arguments;
    int status;
    std::string message;
  };
  for (const TCase& c : {
           TCase{"--picture " + dir.PathOf("p.jpg"), 2, "the picture must be a .png file"},
           TCase{"--picture-at 1", 2, "--picture-at requires --picture"},
           TCase{"--picture " + png + " --picture-size 0x10", 2, "needs WIDTHxHEIGHT in pixels"},
           TCase{"--picture " + png + " --picture-size 640", 2, "needs WIDTHxHEIGHT in pixels"},
           // The run lasts 1.5 s: no frame at 3 s.
           TCase{"--picture " + png + " --picture-at 3", 1, "--picture-at 3 s: the run has no frame at or after it"},
           TCase{"--picture " + dir.PathOf("missing/p.png"), 1, "missing/p.png: cannot write the picture"},
       }) {
    const TProgramOutput out = Sim(dir, c.arguments);
    EXPECT_EQ(out.status, c.status) << c.arguments << "\n" << out.text;
    EXPECT_NE(out.text.find(c.message), std::string::npos) << c.arguments << "\n" << out.text;
  }
}

}  // namespace
