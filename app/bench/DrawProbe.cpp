/*
 * Pairs the first paint after a swap with the next swap; a negative start time means that no paint
 * is pending.
 */
#include "DrawProbe.h"

#include <QEvent>
#include <QOpenGLWidget>

TDrawProbe::TDrawProbe(QOpenGLWidget& view, const QElapsedTimer& clock) : QObject(&view), FClock(clock) {
  view.installEventFilter(this);
  connect(&view, &QOpenGLWidget::frameSwapped, this, &TDrawProbe::FrameSwapped);
}

bool TDrawProbe::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && FPaintStartNs < 0) FPaintStartNs = FClock.nsecsElapsed();
  return QObject::eventFilter(watched, event);
}

void TDrawProbe::FrameSwapped() {
  const qint64 now = FClock.nsecsElapsed();
  if (FFirstFrameAt < 0) FFirstFrameAt = static_cast<double>(now) * 1e-9;
  ++FFrames;
  // A swap with no paint before it still counts as a frame but adds no time.
  if (FPaintStartNs >= 0) FDrawNs += now - FPaintStartNs;
  FPaintStartNs = -1;
}
