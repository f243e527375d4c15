/*
 * Saves small generated pictures into a temporary folder under a fixed time, then reads the files
 * back to check name, format and pixels. Failure is checked through the returned result, which
 * carries a message instead of an exception.
 */
#include "ViewPicture.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QImageReader>

#include "testing/TempDir.h"

namespace {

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
  // The time stays the same and earlier files stay in place, so each save has to find the next
  // free name: no suffix, then -2, then -3.
  for (const QString& name : expected) {
    const TPictureResult result = SaveViewPicture(picture, folder, kWhen);
    ASSERT_TRUE(result.written) << result.message.toStdString();
    EXPECT_EQ(result.path, folder.absoluteFilePath(name));
    EXPECT_TRUE(result.message.contains(result.path));
    QImageReader reader(result.path);
    EXPECT_EQ(reader.format(), "png");
    // Image comparison also compares the pixel format, and the PNG reader may choose another one
    // than RGB32.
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
  // Here the folder exists, so it is the empty image that makes the save fail.
  EXPECT_FALSE(SaveViewPicture(QImage(), QDir(QString::fromStdString(dir.PathOf(""))), kWhen).written);
}
