#include "ViewPicture.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {

// A window shows its framebuffer's colours and ignores its alpha; a picture read back from one
// has them premultiplied. So the picture as the screen shows it is the premultiplied colours, made
// opaque: a picture with an alpha channel is written as it looks over black.
QImage AsShown(const QImage& picture) {
  if (!picture.hasAlphaChannel()) return picture;
  QImage shown = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < shown.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
    for (int x = 0; x < shown.width(); ++x) line[x] |= 0xff000000u;
  }
  shown.reinterpretAsFormat(QImage::Format_RGB32);
  return shown;
}

}  // namespace

QImage ShownPicture(const QImage& picture) { return AsShown(picture); }

QString FreePictureName(const QDir& folder, const QDateTime& when) {
  const QString stem = QStringLiteral("vorlix-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = stem + QStringLiteral(".png");
  for (int number = 2; QFileInfo::exists(folder.filePath(name)); ++number)
    name = stem + QStringLiteral("-%1.png").arg(number);
  return name;
}

TPictureResult SaveViewPicture(const QImage& picture, const QDir& folder, const QDateTime& when) {
  TPictureResult result;
  // Opened by its path relative to the folder as given: a current folder that has been removed
  // then fails to open, where its absolute path would have been taken as "/".
  const QString path = folder.filePath(FreePictureName(folder, when));
  result.path = QFileInfo(path).absoluteFilePath();
  if (picture.isNull()) {
    result.message = QStringLiteral("No picture of the view to write: it has not been drawn yet");
    return result;
  }
  // Written beside its name and renamed when complete, so a full disk leaves no half picture.
  QSaveFile file(path);
  QImageWriter writer(&file, "png");
  if (!file.open(QIODevice::WriteOnly)) {
    result.message = QStringLiteral("Cannot write the picture %1: %2").arg(result.path, file.errorString());
    return result;
  }
  if (!writer.write(AsShown(picture))) {
    result.message = QStringLiteral("Cannot write the picture %1: %2").arg(result.path, writer.errorString());
    file.cancelWriting();
    return result;
  }
  if (!file.commit()) {
    result.message = QStringLiteral("Cannot write the picture %1: %2").arg(result.path, file.errorString());
    return result;
  }
  result.written = true;
  result.message = QStringLiteral("Picture written to %1").arg(result.path);
  return result;
}
