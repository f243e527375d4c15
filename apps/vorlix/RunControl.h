#pragma once
// How the window's clock drives the world: paused or running, one frame at a time while paused,
// and how many seconds of simulated time pass per second of real time. Also measures the speed
// the world actually reached, which falls short of the chosen one when frames take longer than
// the physics clock's longest frame. Plain code, tested without a window.
#include <array>
#include <deque>
#include <optional>

#include <QLocale>
#include <QString>

class TRunControl {
 public:
  // The speeds offered, in simulated seconds per real second; kTimeScale (5) is the default.
  static constexpr std::array<double, 6> kSpeeds{0.25, 0.5, 1, 2, 5, 10};
  // A single step while paused: one frame of 1/60 s of the default x5 clock, 0.0833 s of
  // simulated time, whatever the speed.
  static constexpr double kStepFrame = 1.0 / 60;
  // The shortest frame time handed to the world. The driving step moves a wheel command by at most
  // 500 per second of frame time, so a shorter frame could not bring a held key's command to its
  // full 1 (x0.25 at 60 frames a second gives frames of 1/1200 s: 0.42 of full speed). A slowed
  // clock therefore gathers ticks until their time reaches this.
  static constexpr double kShortestFrame = 0.002;

  // Whether speed is one of kSpeeds.
  static bool IsOffered(double speed);

  double Speed() const { return FSpeed; }
  // speed must be one of kSpeeds.
  void SetSpeed(double speed);

  bool Paused() const { return FPaused; }
  void SetPaused(bool paused);
  // While paused, lets the next tick advance the world by one frame of kStepFrame; does nothing
  // while running.
  void Step();

  // The frame time that one tick of deltaTime seconds of real time hands to the world, in seconds
  // of real time of the default x5 clock (the world advances 5 x that), so that recordings and
  // vorlix-sim keep reading frame times as they always did; or nothing when the world stands still
  // (paused, or a slowed clock still gathering ticks toward kShortestFrame).
  std::optional<double> FrameTime(double deltaTime);

  // After a tick of deltaTime real seconds that advanced the world by simulated seconds.
  void Measure(double deltaTime, double simulated);
  // Simulated seconds per real second over the ticks of about the last second (all of them until
  // a second has passed); 0 before the first tick.
  double MeasuredSpeed() const;

 private:
  struct TTick {
    double real, simulated;
  };

  double FSpeed = 5;
  bool FPaused = false;
  bool FStepPending = false;
  double FGathered = 0;              // frame time of ticks not yet handed to the world
  std::deque<TTick> FTicks;          // the last second's, oldest first
  double FReal = 0, FSimulated = 0;  // sums over FTicks
};

// "x4.9 of x5": the measured speed beside the chosen one, with as many decimals as the chosen one
// needs (at least one), in the locale's numbers.
QString SpeedText(double measured, double chosen, const QLocale& locale = QLocale());

// A factor as the speed control and --speed write it: "0.25", "5".
QString SpeedFactorText(double speed, const QLocale& locale = QLocale());
