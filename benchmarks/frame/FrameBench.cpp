// vorlix-frame-bench: opens the main window at its start size (or --size) with 4x multisampling,
// lets it run with the robot turning on the spot, and reports frames per second, the process's CPU
// use, what a frame costs (physics, drawing, overlay, live charts), and how long the first frame
// took, with the collider overlay, the ground grid and the live charts on and off; then the same
// for a baseline, a bare window of the view's size and samples that only clears and swaps. Run it
// under a virtual X server, from any directory:
//   xvfb-run -a -s '-screen 0 1920x1200x24' build/bin/vorlix-frame-bench [--seconds S] [--warmup S]
//       [--size WxH]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <variant>

#include <GL/gl.h>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QOpenGLWindow>
#include <QSize>
#include <QStringList>
#include <QTimer>

#include "DrawProbe.h"
#include "FrameProbe.h"
#include "LiveCharts.h"
#include "ProcessTimes.h"
#include "VorlixApplication.h"
#include "WindowTools.h"
#include "cli/CommandLine.h"
#include "fVorlix.h"
#include "viewer/GLSceneBuffer.h"

namespace {

struct TOptions {
  double seconds = 10.0;  // per measured phase
  double warmup = 2.0;
  QSize size;  // of the window's client area; empty for the stored one
};

// "1920x1080" as a size, or an empty size when the text is not one.
QSize ParseSize(const std::string& text) {
  const QStringList parts = QString::fromStdString(text).split(QLatin1Char('x'));
  if (parts.size() != 2) return {};
  bool wide = false, high = false;
  const QSize size(parts[0].toInt(&wide), parts[1].toInt(&high));
  return wide && high && size.width() > 0 && size.height() > 0 ? size : QSize();
}

// The options, or the status to exit with at once (after --help, --version or a misuse).
std::variant<TOptions, int> ParseOptions(int argc, char** argv) {
  CLI::App app("Frames per second, CPU use, a frame's split and start-up time of the main window.",
               "vorlix-frame-bench");
  vorlix::cli::SetUp(app);
  TOptions options;
  vorlix::cli::AddSecondsOption(app, "--seconds", options.seconds, "Real time of each measured phase (default 10)");
  vorlix::cli::AddSecondsOption(app, "--warmup", options.warmup, "Real time run before measuring (default 2)",
                                vorlix::cli::TSecondsFloor::kZeroOrMore);
  std::string size;
  app.add_option("--size", size, "Size of the window's client area in pixels (default: the stored 715x592)")
      ->type_name("WxH")
      ->check([](const std::string& text) {
        return ParseSize(text).isEmpty() ? std::string("WxH is two positive whole numbers, as 1920x1080")
                                         : std::string();
      });
  if (const int status = vorlix::cli::Parse(app, argc, argv); status >= 0) return status;
  options.size = ParseSize(size);
  return options;
}

void RunEventLoopFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

// A bare OpenGL window of the view's size and samples that clears itself and swaps on every tick
// of its own frame clock, nothing else: what a frame costs before the scene is drawn.
class TBaselineWindow : public QOpenGLWindow {
 public:
  TBaselineWindow() {
    setFormat(TGLSceneBuffer::SurfaceFormat(aa4x));
    FClock.SetOnProgress([this](double, double) { update(); });
    FClock.SetEnabled(false);
  }
  void Start() { FClock.SetEnabled(true); }
  void Stop() { FClock.SetEnabled(false); }

 protected:
  void paintGL() override {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

 private:
  TGLCadencer FClock;
};

// Everything the report compares between two moments.
struct TSnapshot {
  double wall, cpu;
  long long shown, drawNs;
  TFrameTimings timings;
  long long chartPaints, chartNs;

  static TSnapshot Take(const QElapsedTimer& clock, const TDrawProbe& draw, const TFrameProbe* frames,
                        const TLiveCharts* charts) {
    return {clock.nsecsElapsed() * 1e-9,
            ProcessCpuSeconds(),
            draw.Frames(),
            draw.DrawNs(),
            frames ? frames->Timings() : TFrameTimings{},
            charts ? charts->Paints() : 0,
            charts ? charts->PaintNs() : 0};
  }
};

// Returns the CPU seconds per shown frame.
double ReportPhase(const char* name, const TSnapshot& a, const TSnapshot& b) {
  const double wall = b.wall - a.wall;
  const double shown = static_cast<double>(b.shown - a.shown);
  const double ticks = static_cast<double>(b.timings.frames - a.timings.frames);
  const double overlays = static_cast<double>(b.timings.overlays - a.timings.overlays);
  const double physicsMs = ticks > 0 ? (b.timings.physicsNs - a.timings.physicsNs) * 1e-6 / ticks : 0.0;
  const double overlayMs = overlays > 0 ? (b.timings.overlayNs - a.timings.overlayNs) * 1e-6 / overlays : 0.0;
  // The probe's time per shown frame holds the overlay's calls too.
  const double drawMs = shown > 0 ? (b.drawNs - a.drawNs) * 1e-6 / shown - overlayMs * overlays / shown : 0.0;
  const double cpuPerFrame = shown > 0 ? (b.cpu - a.cpu) / shown : 0.0;
  const double paints = static_cast<double>(b.chartPaints - a.chartPaints);
  const double chartMs = paints > 0 ? (b.chartNs - a.chartNs) * 1e-6 / paints : 0.0;
  std::printf("%-18s %9.1f %8.1f %10.0f%% %12.2f %11.3f %9.3f %11.3f %10.3f\n", name, shown / wall, ticks / wall,
              100.0 * (b.cpu - a.cpu) / wall, cpuPerFrame * 1e3, physicsMs, drawMs, overlayMs, chartMs);
  return cpuPerFrame;
}

int Run(int argc, char** argv) {
  QElapsedTimer sinceMain;
  sinceMain.start();
  const double beforeMain = SecondsSinceProcessStart();
  const std::variant<TOptions, int> parsed = ParseOptions(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const TOptions& options = std::get<TOptions>(parsed);

  TGLSceneBuffer::SetDefaultSurfaceFormat(aa4x);
  TVorlixApplication application(argc, argv);
  // The window opens robot3.3ds from the current directory; the build puts it beside us.
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  const double applicationReady = sinceMain.nsecsElapsed() * 1e-9;

  TVorlixMainfForm form;
  if (!options.size.isEmpty()) form.resize(options.size);
  TDrawProbe draw(*form.GLSceneViewerEx1->ViewWindow(), sinceMain);
  const TFrameProbe* frames = new TFrameProbe(form);
  const TLiveCharts* charts = form.Tools().liveCharts;
  const double windowBuilt = sinceMain.nsecsElapsed() * 1e-9;
  form.show();
  const double windowShown = sinceMain.nsecsElapsed() * 1e-9;
  while (draw.FirstFrameAt() < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double firstFrame = draw.FirstFrameAt();

  // Q held: the robot turns on the spot, so its bodies keep moving and stay in view.
  QKeyEvent holdQ(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &holdQ);
  RunEventLoopFor(options.warmup);

  std::printf("vorlix-frame-bench: %d x %d window, view %d x %d, %d samples, %.0f s per phase\n", form.width(),
              form.height(), form.GLSceneViewerEx1->width(), form.GLSceneViewerEx1->height(),
              TGLSceneBuffer::Samples(form.GLSceneViewerEx1->Buffer().AntiAliasing()), options.seconds);
  std::printf(
      "first frame shown %.3f s after the process started: %.3f s before main, then the application\n"
      "object %.3f s, building the window %.3f s, showing it (world and robot) %.3f s, first frame %.3f s\n",
      beforeMain + firstFrame, beforeMain, applicationReady, windowBuilt - applicationReady, windowShown - windowBuilt,
      firstFrame - windowShown);
  std::printf("%-18s %9s %8s %11s %12s %11s %9s %11s %10s\n", "phase", "frames/s", "ticks/s", "CPU", "CPU ms/frame",
              "physics ms", "draw ms", "overlay ms", "charts ms");
  struct TPhase {
    const char* name;
    bool overlay, grid, charts;
  };
  const TPhase phases[] = {{"overlay on", true, false, false},
                           {"overlay off", false, false, false},
                           {"grid", true, true, false},
                           {"charts", true, false, true},
                           {"grid and charts", true, true, true}};
  double cost[std::size(phases)] = {};
  QSize viewSize = form.GLSceneViewerEx1->size();
  for (size_t i = 0; i < std::size(phases); ++i) {
    form.chkDisplayColliders->setChecked(phases[i].overlay);
    form.Tools().chkGroundGrid->setChecked(phases[i].grid);
    form.Tools().chkLiveCharts->setChecked(phases[i].charts);
    // Let the layout settle after the charts' panel came or went.
    RunEventLoopFor(0.5);
    if (form.GLSceneViewerEx1->size() != viewSize) {
      viewSize = form.GLSceneViewerEx1->size();
      std::printf("  (view now %d x %d)\n", viewSize.width(), viewSize.height());
    }
    const TSnapshot start = TSnapshot::Take(sinceMain, draw, frames, charts);
    RunEventLoopFor(options.seconds);
    cost[i] = ReportPhase(phases[i].name, start, TSnapshot::Take(sinceMain, draw, frames, charts));
  }
  form.Tools().chkLiveCharts->setChecked(false);
  RunEventLoopFor(0.5);
  viewSize = form.GLSceneViewerEx1->size();

  // The baseline alone: the window hidden and its clock stopped.
  form.GLCadencer1->SetEnabled(false);
  form.hide();
  TBaselineWindow baseline;
  TDrawProbe baselineDraw(baseline, sinceMain);
  baseline.resize(viewSize);
  baseline.show();
  baseline.Start();
  RunEventLoopFor(options.warmup);
  const TSnapshot start = TSnapshot::Take(sinceMain, baselineDraw, nullptr, nullptr);
  RunEventLoopFor(options.seconds);
  const double baselineCost =
      ReportPhase("baseline", start, TSnapshot::Take(sinceMain, baselineDraw, nullptr, nullptr));
  baseline.Stop();
  if (baselineCost > 0) {
    std::printf("CPU per frame over the baseline's:");
    for (size_t i = 0; i < std::size(phases); ++i)
      std::printf("%s %s %.2f", i ? "," : "", phases[i].name, cost[i] / baselineCost);
    std::printf("\n");
  }
  std::printf(
      "CPU is this process's (all its threads, Mesa's rasteriser among them) in %% of one core;\n"
      "draw ms is from the view's paint to its swapped picture, without the overlay's own calls;\n"
      "the overlay's lines are rasterised within draw ms, and the ground grid is drawn within it: compare\n"
      "the rows. charts ms is painting the live charts, per paint. Every phase\n"
      "but \"overlay off\" has the collider overlay on, as the window starts. The baseline is a bare\n"
      "window of the view's size (charts hidden) and samples that only clears and swaps, at the same pace.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vorlix-frame-bench: %s\n", e.what());
    return 1;
  }
}
