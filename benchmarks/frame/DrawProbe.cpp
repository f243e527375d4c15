/*
 * Times pictures from two signals of the window: a paint event starts a measurement, and
 * frameSwapped ends it and counts the frame.
 */
#include "DrawProbe.h"

#include <QEvent>
#include <QOpenGLWindow>

TDrawProbe::TDrawProbe(QOpenGLWindow& window, const QElapsedTimer& clock) : QObject(&window), FClock(clock) {
  window.installEventFilter(this);
  connect(&window, &QOpenGLWindow::frameSwapped, this, &TDrawProbe::FrameSwapped);
}

// A window paints on an update request, or on an expose (the first picture).
bool TDrawProbe::eventFilter(QObject* watched, QEvent* event) {
  const bool paints = event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose;
  // The earliest request since the last swap counts; later ones leave the start alone.
  if (paints && FPaintStartNs < 0) FPaintStartNs = FClock.nsecsElapsed();
  return QObject::eventFilter(watched, event);
}

void TDrawProbe::FrameSwapped() {
  const qint64 now = FClock.nsecsElapsed();
  if (FFirstFrameAt < 0) FFirstFrameAt = static_cast<double>(now) * 1e-9;
  ++FFrames;
  // A swap without a seen paint counts as a frame but adds no time.
  if (FPaintStartNs >= 0) FDrawNs += now - FPaintStartNs;
  FPaintStartNs = -1;
}
