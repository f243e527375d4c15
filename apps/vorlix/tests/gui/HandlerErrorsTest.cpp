// An exception that escapes an event handler is shown in an error box and the program goes on;
// one that escapes the frame handler also stops the frame clock.
#include <functional>
#include <limits>
#include <stdexcept>

#include <QTest>
#include <QTimer>
#include <glm/glm.hpp>

#include "MainWindowFixture.h"
#include "base/Errors.h"
#include "physics/Newton.h"
#include "testing/MessageBoxCloser.h"
#include "testing/WaitUntil.h"

namespace {

TEST(HandlerErrors, AreShownWithTheirMessageAndTheProgramGoesOn) {
  const struct {
    const char* name;
    std::function<void()> handler;
    QString message;
  } cases[] = {
      {"ordinary error", [] { throw vorlix::Exception("File not found(x.3ds)"); }, "File not found(x.3ds)"},
      {"assertion", [] { VX_ASSERT_MSG(false, "Invalid wheels radius (must be > 0)"); },
       "Invalid wheels radius (must be > 0) (HandlerErrorsTest.cpp, line " + QString::number(__LINE__ - 1) + ")"},
      {"standard exception", [] { throw std::out_of_range("index 3"); }, "index 3"},
      {"anything else", [] { throw 42; }, "Unknown exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMessageBoxCloser closer;
    // From a timer and from a queued call. (Not from mouse events: Qt's mouse delivery is not
    // built for exceptions and leaks its copy of the event when one passes through it.)
    QTimer::singleShot(0, c.handler);
    ASSERT_TRUE(WaitUntil([&] { return closer.Texts().size() == 1; }));
    QObject receiver;
    QMetaObject::invokeMethod(&receiver, c.handler, Qt::QueuedConnection);
    bool goesOn = false;
    QTimer::singleShot(50, [&] { goesOn = true; });
    ASSERT_TRUE(WaitUntil([&] { return closer.Texts().size() == 2 && goesOn; }));
    EXPECT_EQ(closer.Texts(), (QStringList{c.message, c.message}));
    EXPECT_EQ(closer.Icons().value(0), QMessageBox::Critical);
    EXPECT_TRUE(goesOn);
  }
}

TEST(HandlerErrors, WhileABoxIsOpenFurtherOnesAreLoggedNotStacked) {
  static int logged = 0;
  logged = 0;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains("again")) ++logged;
  });
  // One failure opens the box; another handler keeps failing while the box waits for the user,
  // who closes it once two of those failures have been logged.
  TMessageBoxCloser closer([] { return logged >= 2; });
  QTimer failing;
  QObject::connect(&failing, &QTimer::timeout, [] { throw vorlix::Exception("again"); });
  QTimer::singleShot(0, [&] {
    failing.start(20);
    throw vorlix::Exception("first");
  });
  ASSERT_TRUE(WaitUntil([&] { return !closer.Texts().isEmpty(); }));
  failing.stop();
  qInstallMessageHandler(nullptr);
  EXPECT_EQ(closer.Texts(), QStringList{"first"});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no second box behind the first";
  EXPECT_GE(logged, 2);
}

using FrameHandlerError = MainWindowFixture;

TEST_F(FrameHandlerError, StopsTheFrameClockAndTheWindowGoesOn) {
  OpenWindow();
  TMessageBoxCloser closer;
  // Around the probe's handler, which counts the frames that return.
  const TGLCadencer::TProgressEvent handler = form->GLCadencer1->OnProgress();
  int ticks = 0;
  form->GLCadencer1->SetOnProgress([&](double deltaTime, double newTime) {
    ++ticks;
    handler(deltaTime, newTime);
    throw vorlix::Exception("frame failed");
  });
  ASSERT_TRUE(WaitUntil([&] { return !closer.Texts().isEmpty(); }));
  EXPECT_EQ(closer.Texts(), QStringList{"frame failed"});
  EXPECT_FALSE(form->GLCadencer1->Enabled());
  WaitFrameIntervals(3);
  EXPECT_EQ(ticks, 1);

  const float push[3] = {-20.0f, 0.0f, 0.0f};
  NewtonBodySetVelocity(form->World().MovingBodies().at(0).body, push);
  NewtonUpdate(form->World().World(), 0.1f);
  QTest::mouseClick(form->Button1, Qt::LeftButton);
  EXPECT_EQ(BodyMatrix(form->World().MovingBodies().at(0).body), ballAtStart);
}

// A body whose state turns non-finite stops the world: the frame handler's error is shown, the
// clock stops, and the window goes on drawing.
TEST_F(FrameHandlerError, NonFiniteWorldIsShownAndStopsTheClock) {
  OpenWindow();
  TMessageBoxCloser closer;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float velocity[3] = {nan, 0.0f, 0.0f};
  NewtonBodySetVelocity(form->World().MovingBodies().at(0).body, velocity);
  ASSERT_TRUE(WaitUntil([&] { return !closer.Texts().isEmpty(); }));
  EXPECT_EQ(closer.Icons().value(0), QMessageBox::Critical);
  EXPECT_TRUE(closer.Texts().value(0).startsWith("The ball's state is not finite at "))
      << closer.Texts().value(0).toStdString();
  EXPECT_FALSE(form->GLCadencer1->Enabled());
  const auto frames = Frames();
  WaitFrameIntervals(3);
  EXPECT_EQ(Frames(), frames);
  EXPECT_EQ(closer.Texts().size(), 1) << "one box, not one per frame";
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(Picture().isNull());
}

}  // namespace
