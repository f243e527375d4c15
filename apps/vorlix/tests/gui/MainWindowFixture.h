#pragma once
// Opens the main window as the program does, and offers what the window tests look at: frames,
// body poses, pictures of the view and where a world point lands in them. Fails a test on any
// warning that Qt or our code writes while the window is open.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <glm/mat4x4.hpp>

#include "FrameProbe.h"
#include "fVorlix.h"

struct NewtonBody;

// Readable failures for QString values.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the window as the program does (FormShow runs inside) and waits until it is on screen
  // and has ticked twice.
  void OpenWindow();
  // OpenWindow, ten frames, then the frame clock stopped and the colliders' overlay off: a still
  // scene whose pictures differ only by what a test changes.
  void OpenStillWindow();
  // Lets the event loop run until the frame clock has ticked n more times; fails after 60 s, long
  // enough for a sanitizer build sharing the cores with another window test, whose frames can
  // take most of a second. Frames()'s count: ticks whose handler returned.
  void WaitFrames(int n);
  std::int64_t Frames() const { return probe->Timings().frames; }
  // Lets the event loop run until a clock of the screen's rhythm, started now, has ticked n times:
  // how a test sees that something that would happen every frame (a stopped clock) does not.
  void WaitFrameIntervals(int n);

  glm::mat4 BodyMatrix(const NewtonBody* body) const;
  NewtonBody* Chassis() const;
  // The view's finished picture, overlay included.
  QImage Picture() const;
  // Where the world point p appears in the view's picture.
  QPoint PixelOf(const glm::vec3& p) const;

  // The world file SetUp opens; empty: the built-in world. A fixture sets it before SetUp.
  std::string worldPath;
  std::unique_ptr<TVorlixMainfForm> form;
  // Counts the window's frames; the form owns it.
  TFrameProbe* probe = nullptr;
  // The chassis and ball poses right after FormShow, before the first tick: the first robot's
  // chassis, every built robot's chassis by robot, and the first moving body (the built-in
  // world's ball).
  glm::mat4 chassisAtStart{1.0f};
  std::vector<glm::mat4> robotChassisAtStart;
  glm::mat4 ballAtStart{1.0f};
};
