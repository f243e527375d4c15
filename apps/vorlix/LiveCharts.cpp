/*
 * Takes readings of a robot's motion and draws a stored history of them as a row of small line
 * plots. A static table says which member of a sample each curve reads, so one drawing loop serves
 * every plot; the optional sensor plot comes last. Drawing works backwards from the newest
 * sample's time, not from a clock, so the curves stand still while no samples are added.
 */
#include "LiveCharts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QElapsedTimer>
#include <QPainter>
#include <QPolygonF>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "physics/Newton.h"
#include "robot/KVXFreeFormRobot.h"
#include "world/TestWorld.h"

namespace {

struct TSeries {
  float TMotionSample::*value;
  QColor colour;
};

// Both series of a plot share one vertical scale, so their heights can be compared directly.
struct TPlot {
  const char* title;
  float smallestScale;  // the vertical half-range never shrinks below this: a resting robot's
                        // jitter stays flat instead of filling the plot
  std::array<TSeries, 2> series;
  // Only the first seriesCount entries of series may be read: an unused entry holds a null member
  // pointer.
  int seriesCount;
};

// Units per second, radians per second. The robot's top speed is 25 units/s, its wheels' 5 rad/s,
// its turn in place about 2 rad/s.
const std::array<TPlot, 3> kPlots{{
    {"chassis speed (units/s)", 5.0f, {{{&TMotionSample::chassisSpeed, QColor(40, 90, 200)}, {}}}, 1},
    {"yaw rate (rad/s)", 0.5f, {{{&TMotionSample::yawRate, QColor(190, 70, 30)}, {}}}, 1},
    {"wheel speeds (rad/s): left, right",
     1.0f,
     {{{&TMotionSample::leftWheel, QColor(30, 140, 60)}, {&TMotionSample::rightWheel, QColor(150, 40, 170)}}},
     2},
}};
// A sensor's value in its own units: a bumper's 0 and 1 fill its plot.
const TPlot kSensorPlot{nullptr, 1.0f, {{{&TMotionSample::sensor, QColor(200, 140, 0)}, {}}}, 1};

// The smallest of 1, 2, 5 x a power of ten that is at least value.
float NiceCeiling(float value) {
  // The value must be above zero for the logarithm; each plot's smallestScale sees to that. For 32
  // the power is 10, the steps give 10, 20 and 50, and 50 is returned.
  const float power = std::pow(10.0f, std::floor(std::log10(value)));
  for (const float step : {1.0f, 2.0f, 5.0f, 10.0f})
    if (step * power >= value) return step * power;
  // Reached only if rounding in the logarithm leaves even ten times the power short of the value.
  return 10.0f * power;
}

}  // namespace

TMotionSample SampleMotion(const TTestWorld& world) {
  const TKVXFreeFormRobot& robot = *world.Robot();
  TMotionSample sample;
  sample.time = world.SimulatedTime();
  glm::mat4 matrix;
  NewtonBodyGetMatrix(robot.ChassisBody(), glm::value_ptr(matrix));
  glm::vec3 velocity, omega;
  NewtonBodyGetVelocity(robot.ChassisBody(), glm::value_ptr(velocity));
  NewtonBodyGetOmega(robot.ChassisBody(), glm::value_ptr(omega));
  // The chassis's front points along its negative local x axis. The projection keeps the sign and
  // drops sideways motion: reversing straight at 10 gives -10, sliding sideways gives 0.
  sample.chassisSpeed = glm::dot(velocity, -glm::normalize(glm::vec3(matrix[0])));
  sample.yawRate = omega.y;
  sample.leftWheel = NewtonHingeGetJointOmega(robot.Wheels()[0].Hinge);
  sample.rightWheel = NewtonHingeGetJointOmega(robot.Wheels()[1].Hinge);
  return sample;
}

TLiveCharts::TLiveCharts(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setMinimumHeight(120);
}

QSize TLiveCharts::sizeHint() const { return {715, 150}; }

void TLiveCharts::SetSensorTitle(const QString& title) {
  FSensorTitle = title;
  update();
}

// The time is taken around the whole of Paint, so the painter's destruction, which ends the
// painting, counts too.
void TLiveCharts::paintEvent(QPaintEvent*) {
  QElapsedTimer timer;
  timer.start();
  Paint();
  FPaintNs += timer.nsecsElapsed();
  ++FPaints;
}

void TLiveCharts::Paint() {
  QPainter painter(this);
  const auto& samples = FHistory.Samples();
  const double now = samples.empty() ? 0 : samples.back().time;
  const int gap = 8;
  const int plotCount = int(kPlots.size()) + (FSensorTitle.isEmpty() ? 0 : 1);
  // Every plot has a gap on both sides. At a width of 715, three plots get (715 - 32) / 3 = 227
  // pixels each, four get (715 - 40) / 4 = 168.
  const int plotWidth = (width() - gap * (plotCount + 1)) / plotCount;
  const int titleHeight = fontMetrics().height() + 2;
  QPolygonF line;
  line.reserve(int(samples.size()));
  for (int p = 0; p < plotCount; ++p) {
    const bool sensor = p == int(kPlots.size());
    const TPlot& plot = sensor ? kSensorPlot : kPlots[size_t(p)];
    const QRect frame(gap + p * (plotWidth + gap), titleHeight + gap / 2, plotWidth, height() - titleHeight - gap);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(frame.left(), gap / 2, frame.width(), titleHeight, Qt::AlignLeft | Qt::AlignTop,
                     sensor ? FSensorTitle : QString::fromUtf8(plot.title));
    painter.fillRect(frame, Qt::white);
    painter.setPen(Qt::gray);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    // The scale follows the samples now in the history, so it falls again once a peak has left it.
    // Wheel speeds peaking at 3.2 give a scale of 5.
    float largest = plot.smallestScale;
    for (const TMotionSample& s : samples)
      for (int k = 0; k < plot.seriesCount; ++k) {
        const float value = s.*(plot.series[k].value);
        if (!std::isnan(value)) largest = std::max(largest, std::abs(value));
      }
    const float scale = NiceCeiling(largest);
    const double midY = frame.top() + frame.height() / 2.0;
    // Two pixels are held back at the top and bottom, so a curve at full scale stays clear of the
    // frame's edge.
    const double perUnit = (frame.height() / 2.0 - 2) / double(scale);
    const double perSecond = frame.width() / FHistory.Span();
    painter.setPen(QPen(Qt::lightGray, 0, Qt::DashLine));
    painter.drawLine(QPointF(frame.left(), midY), QPointF(frame.right(), midY));
    painter.setPen(Qt::darkGray);
    painter.drawText(frame.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop, QString::number(scale));
    painter.drawText(frame.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignBottom, QString::number(-scale));
    painter.drawText(frame.adjusted(3, 1, -3, -1), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("last %1 s").arg(FHistory.Span()));
    painter.setClipRect(frame);
    for (int k = 0; k < plot.seriesCount; ++k) {
      painter.setPen(QPen(plot.series[k].colour, 1.5));
      // A sample without a value ends the line there; the next one with a value starts another.
      line.clear();
      for (const TMotionSample& s : samples) {
        const float value = s.*(plot.series[k].value);
        if (std::isnan(value)) {
          painter.drawPolyline(line);
          line.clear();
          continue;
        }
        // Age moves a point left from the right edge; y grows downwards on the screen, hence the
        // subtraction.
        line << QPointF(frame.right() - (now - s.time) * perSecond, midY - double(value) * perUnit);
      }
      painter.drawPolyline(line);
    }
    // The next plot's title and frame lie outside this clip rectangle and would not appear under
    // it.
    painter.setClipping(false);
  }
}
