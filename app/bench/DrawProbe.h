#pragma once
// Watches a QOpenGLWidget from outside: counts the frames it shows and times each from the start
// of its paint (the scene and the post-render handlers) to the moment its picture was swapped to
// the screen (composition included).
#include <QElapsedTimer>
#include <QObject>

class QOpenGLWidget;

class TDrawProbe : public QObject {
 public:
  // clock: the one FirstFrameAt reads; it must be running and outlive the probe.
  TDrawProbe(QOpenGLWidget& view, const QElapsedTimer& clock);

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
