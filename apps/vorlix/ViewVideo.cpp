#include "ViewVideo.h"

#include <cstring>
#include <iostream>
#include <vector>

#include "ViewPicture.h"
#include "base/Errors.h"
#include "video/VideoWriter.h"

TViewVideo::TViewVideo(std::string path) : FPath(std::move(path)) {}

TViewVideo::~TViewVideo() = default;

std::int64_t TViewVideo::Frames() const { return FWriter ? FWriter->Frames() : 0; }

void TViewVideo::AfterFrame(double simulatedTime, const std::function<QImage()>& grab) {
  FDue += FClock.FramesDue(simulatedTime);
  if (FDue == 0 || !FError.empty() || FFinished) return;
  const QImage picture = grab();
  // A view that cannot draw yet (its context is still being made) has nothing to show: its frames
  // are the first picture's, so that the video keeps the world's time.
  if (picture.isNull()) return;
  try {
    Add(picture, FDue);
    FDue = 0;
  } catch (const std::exception& e) {
    FError = e.what();
    FWriter.reset();
    std::cerr << "vorlix: the video " << FPath << " failed: " << FError << '\n';
  }
}

void TViewVideo::Add(const QImage& picture, std::int64_t times) {
  QImage frame = ShownPicture(picture).convertToFormat(QImage::Format_RGB888);
  // H.264's colours are halved both ways: an odd side loses its last row or column.
  if (!FWriter) FWriter = std::make_unique<TVideoWriter>(FPath, frame.width() & ~1, frame.height() & ~1);
  const int width = FWriter->Width(), height = FWriter->Height();
  if ((frame.width() & ~1) != width || (frame.height() & ~1) != height)
    frame = frame.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) std::memcpy(&rgb[std::size_t(y) * width * 3], frame.constScanLine(y), width * 3);
  for (std::int64_t i = 0; i < times; ++i) FWriter->AddFrame(rgb.data(), rgb.size());
}

void TViewVideo::Finish() {
  if (FFinished) return;
  FFinished = true;
  // A failure while recording was said when it came.
  if (!FError.empty()) throw vorlix::Exception("the video " + FPath + " is not complete (its failure is above)");
  if (!FWriter) return;
  try {
    FWriter->Finish();
  } catch (const std::exception& e) {
    FWriter.reset();
    throw vorlix::Exception("the video " + FPath + " failed: " + e.what());
  }
  FWriter.reset();
}
