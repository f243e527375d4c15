#pragma once
// The frame clock: calls its progress handler once per frame with the time since the last call.
#include <functional>

#include <QObject>
#include <QTimer>

class TGLCadencer : public QObject {
  Q_OBJECT

 public:
  // deltaTime: seconds since the previous tick (for the first, since the clock started);
  // newTime: seconds the clock has run, the sum of all deltaTime values so far.
  using TProgressEvent = std::function<void(double deltaTime, double newTime)>;
  // Seconds on a clock that never goes back.
  using TTimeSource = std::function<double()>;

  // Starts enabled: the first tick comes from the event loop one frame later.
  explicit TGLCadencer(QObject* parent = nullptr);

  const TProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TProgressEvent handler) { FOnProgress = std::move(handler); }

  // A disabled clock does not tick. Time spent disabled does not count: the first tick after
  // enabling again measures from the moment of enabling.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);

  double CurrentTime() const { return FCurrentTime; }

  // Seconds between ticks: one frame of the primary screen, or of 60 per second when the screen
  // does not say. The display may slow the ticks further (drawing waits for its frames); nothing
  // makes them faster, which matters where the display gives no pacing (a virtual X server).
  double TickInterval() const { return FTickInterval; }

  // Replaces the clock the ticks are measured with (tests use a hand-driven one) and measures the
  // next tick from its current time.
  void SetTimeSource(TTimeSource timeSource);

  // One tick now, as the timer makes it: calls the progress handler unless disabled. When the
  // handler throws, the clock disables itself before the exception goes on.
  void Progress();

 private:
  void OnTimer();
  void ScheduleNextTick();

  TProgressEvent FOnProgress;
  TTimeSource FTimeSource;
  QTimer FTimer;
  bool FEnabled = false;
  double FTickInterval;
  double FLastTickTime = 0.0;  // on the time source's clock
  double FNextTickTime = 0.0;  // on the time source's clock
  double FCurrentTime = 0.0;
};
