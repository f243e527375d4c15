#pragma once
// Counts and times the main window's frames from outside its handlers: the probe wraps the frame
// clock's progress handler and stands in for the window's post-render connection, so the handlers
// stay plain. The benchmark reads what frames cost; the window tests wait for frames with it.
#include <cstdint>

#include <QObject>

class TVorlixMainfForm;

// What the window's frames cost, summed since the probe was installed.
struct TFrameTimings {
  std::int64_t frames = 0;     // frame clock ticks whose handler returned
  std::int64_t physicsNs = 0;  // the whole frame handler (driving step and physics clock), over those ticks
  std::int64_t overlays = 0;   // frames with the collider or sensor overlay drawn
  std::int64_t overlayNs = 0;  // issuing the overlays' GL calls, over those frames
};

class TFrameProbe : public QObject {
  Q_OBJECT

 public:
  // Installs itself on form's frame clock and view; the form owns it. Install it after anything
  // else that wraps the clock's handler, which it then times too.
  explicit TFrameProbe(TVorlixMainfForm& form);

  const TFrameTimings& Timings() const { return FTimings; }

 private:
  void PostRender();

  TVorlixMainfForm& FForm;
  TFrameTimings FTimings;
};
