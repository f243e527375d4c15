#include "viewer/GLCadencer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr double kFallbackFrameRate = 60.0;

double PrimaryScreenFrameInterval() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double rate = screen ? screen->refreshRate() : 0.0;
  return 1.0 / (rate > 0.0 ? rate : kFallbackFrameRate);
}

TGLCadencer::TTimeSource SteadyClock() {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  return [timer] { return static_cast<double>(timer->nsecsElapsed()) * 1e-9; };
}

}  // namespace

TGLCadencer::TGLCadencer(QObject* parent)
    : QObject(parent), FTimeSource(SteadyClock()), FTickInterval(PrimaryScreenFrameInterval()) {
  FTimer.setSingleShot(true);
  FTimer.setTimerType(Qt::PreciseTimer);
  connect(&FTimer, &QTimer::timeout, this, &TGLCadencer::OnTimer);
  SetEnabled(true);
}

void TGLCadencer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  if (!enabled) {
    FTimer.stop();
    return;
  }
  FLastTickTime = FTimeSource();
  FNextTickTime = FLastTickTime;
  ScheduleNextTick();
}

void TGLCadencer::SetTimeSource(TTimeSource timeSource) {
  FTimeSource = std::move(timeSource);
  FLastTickTime = FTimeSource();
  FNextTickTime = FLastTickTime;
}

void TGLCadencer::Progress() {
  if (!FEnabled) return;
  const double now = FTimeSource();
  const double deltaTime = now - FLastTickTime;
  FLastTickTime = now;
  FCurrentTime += deltaTime;
  if (!FOnProgress) return;
  try {
    FOnProgress(deltaTime, FCurrentTime);
  } catch (...) {
    SetEnabled(false);
    throw;
  }
}

void TGLCadencer::OnTimer() {
  Progress();
  ScheduleNextTick();
}

void TGLCadencer::ScheduleNextTick() {
  if (!FEnabled) return;
  // Ticks keep a steady rhythm: a timer that fires a little late is made up at the next tick, but
  // a tick a whole interval late (a slow frame) starts the rhythm afresh instead of hurrying
  // through the frames it missed.
  const double now = FTimeSource();
  const bool fellBehind = now - FNextTickTime >= FTickInterval;
  FNextTickTime = fellBehind ? now + FTickInterval : FNextTickTime + FTickInterval;
  // Rounded up, so that no tick comes before its time.
  const double delayMs = std::ceil((FNextTickTime - now) * 1000.0);
  FTimer.start(static_cast<int>(std::max(delayMs, 0.0)));
}
