#pragma once
// Pictures of the 3D view kept as files: vorlix-YYYYMMDD-HHMMSS.png in a folder, with a number
// added when a picture of that second is there already.
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QString>

// The first name of the form vorlix-YYYYMMDD-HHMMSS.png, then -2, -3, ... before the extension,
// that names no file in folder.
QString FreePictureName(const QDir& folder, const QDateTime& when);

// The picture as the screen shows it, opaque (see SaveViewPicture): what F12 writes and a video
// of the view records.
QImage ShownPicture(const QImage& picture);

// What became of a picture: written to path, or not, with the reason in message.
struct TPictureResult {
  bool written = false;
  QString path;     // absolute
  QString message;  // for the status line
};

// Writes picture into folder as an opaque PNG (red, green and blue, no alpha) under a free name: a
// picture with an alpha channel as the screen shows it, its colours premultiplied by their alpha
// (over black). Never throws: a folder that cannot be written to is a message.
TPictureResult SaveViewPicture(const QImage& picture, const QDir& folder, const QDateTime& when);
