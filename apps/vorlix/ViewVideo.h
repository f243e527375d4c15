#pragma once
// A video of the 3D view as the window shows it (vorlix --record-video): the view's picture as F12
// takes it, each time the world's simulated time crosses a sixth of a second, so that the video
// plays at x5 (30 frames a second of the x5 clock) whatever the window's frame rate or speed; a
// paused world adds no frames. Encoded by ffmpeg (video/VideoWriter.h), started at the first frame,
// whose size (made even) is the video's: a view resized later is scaled to it.
#include <QImage>
#include <functional>
#include <memory>
#include <string>

#include "video/VideoClock.h"

class TVideoWriter;

// Seconds of simulated time per video frame: a thirtieth of a second of the x5 clock.
inline constexpr double kVideoFramesPerSimulatedSecond = 6;

class TViewVideo {
 public:
  explicit TViewVideo(std::string path);
  ~TViewVideo();
  TViewVideo(const TViewVideo&) = delete;
  TViewVideo& operator=(const TViewVideo&) = delete;

  // After a frame of the world: grabs the view (grab returns its picture, or a null picture when
  // it has none yet) once for the frames due at simulatedTime. A failure stops the video, is said
  // on standard error at once, and is thrown again by Finish.
  void AfterFrame(double simulatedTime, const std::function<QImage()>& grab);
  // Ends the video; throws vorlix::Exception naming what failed, now or before. A video of no
  // frames (the window closed at once) writes no file.
  void Finish();

  std::int64_t Frames() const;
  const std::string& Path() const { return FPath; }

 private:
  void Add(const QImage& picture, std::int64_t times);

  std::string FPath;
  TVideoClock FClock{kVideoFramesPerSimulatedSecond};
  std::unique_ptr<TVideoWriter> FWriter;
  std::int64_t FDue = 0;  // frames due and not taken yet
  std::string FError;     // the first failure, or empty
  bool FFinished = false;
};
