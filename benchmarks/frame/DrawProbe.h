#pragma once
// Watches an OpenGL window from outside: counts the frames it shows and times each from the
// start of its paint (the scene and the post-render handlers) to the moment its picture was
// swapped to the screen.
#include <QElapsedTimer>
#include <QObject>

class QOpenGLWindow;

class TDrawProbe : public QObject {
 public:
  // clock: the one FirstFrameAt reads; it must be running and outlive the probe.
  TDrawProbe(QOpenGLWindow& window, const QElapsedTimer& clock);

  long long Frames() const { return FFrames; }
  long long DrawNs() const { return FDrawNs; }
  // Seconds on the clock at which the first picture was shown; negative before.
  double FirstFrameAt() const { return FFirstFrameAt; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FrameSwapped();

  const QElapsedTimer& FClock;
  qint64 FPaintStartNs = -1;
  long long FFrames = 0;
  long long FDrawNs = 0;
  double FFirstFrameAt = -1.0;
};
