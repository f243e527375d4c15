/*
 * Tests saving a picture of the view as a PNG named after a given time. The pictures are written
 * to temporary folders and read back, so that name, format and pixels are checked on the file
 * itself, and failures are checked through the result's flag and message.
 */
#include "ViewPicture.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QImageReader>

#include "testing/TempDir.h"

namespace {

// A fixed time makes the names predictable: this one gives 20260304-050607.
const QDateTime kWhen(QDate(2026, 3, 4), QTime(5, 6, 7));

QImage Checkerboard(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, (x + y) % 2 ? 0xff2060a0 : 0xffffffff);
  return picture;
}

}  // namespace

TEST(ViewPicture, WritesAPngUnderTheTimeAndNumbersAPictureOfTheSameSecond) {
  TTempDir dir;
  const QDir folder(QString::fromStdString(dir.PathOf("")));
  const QImage picture = Checkerboard(37, 21);
  const QString expected[] = {"vorlix-20260304-050607.png", "vorlix-20260304-050607-2.png",
                              "vorlix-20260304-050607-3.png"};
  // The rounds depend on each other: the files of earlier ones stay in the folder, which is what
  // makes the next name end in -2, then -3.
  for (const QString& name : expected) {
    const TPictureResult result = SaveViewPicture(picture, folder, kWhen);
    ASSERT_TRUE(result.written) << result.message.toStdString();
    EXPECT_EQ(result.path, folder.absoluteFilePath(name));
    EXPECT_TRUE(result.message.contains(result.path));
    QImageReader reader(result.path);
    EXPECT_EQ(reader.format(), "png");
    // QImage's comparison also looks at the pixel format, so the decoded picture is brought to the
    // format of the original first.
    EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB32), picture);
  }
}

TEST(ViewPicture, AFolderThatCannotBeWrittenIsAMessage) {
  TTempDir dir;
  const QDir gone(QString::fromStdString(dir.PathOf("gone")));  // never made: root can write anywhere else
  const TPictureResult result = SaveViewPicture(Checkerboard(4, 4), gone, kWhen);
  EXPECT_FALSE(result.written);
  EXPECT_TRUE(result.message.startsWith("Cannot write the picture " + result.path)) << result.message.toStdString();
  EXPECT_FALSE(std::filesystem::exists(result.path.toStdString()));
  // The folder exists this time, so it is the null picture that makes the save fail.
  EXPECT_FALSE(SaveViewPicture(QImage(), QDir(QString::fromStdString(dir.PathOf(""))), kWhen).written);
}

// A picture read back from a framebuffer with alpha (the ground grid's lines blended in at 0.62)
// is written as the screen shows it: its colours, opaque.
TEST(ViewPicture, APictureWithAlphaIsWrittenOpaqueInTheColoursTheScreenShows) {
  TTempDir dir;
  QImage picture(5, 3, QImage::Format_ARGB32_Premultiplied);
  // The stored colours are already multiplied by the alpha, 158 / 255 = 0.62. They must reach the
  // file as they stand: dividing the alpha out again would turn the red of 40 into about 65.
  picture.fill(qRgba(40, 50, 60, 158));
  picture.setPixel(0, 0, qRgba(200, 100, 0, 255));
  const TPictureResult result = SaveViewPicture(picture, QDir(QString::fromStdString(dir.PathOf(""))), kWhen);
  ASSERT_TRUE(result.written) << result.message.toStdString();
  const QImage written = QImageReader(result.path).read();
  EXPECT_FALSE(written.hasAlphaChannel()) << written.format();
  EXPECT_EQ(written.pixel(0, 0), qRgb(200, 100, 0));
  EXPECT_EQ(written.pixel(4, 2), qRgb(40, 50, 60));
}
