#pragma once
// SIGTERM and SIGINT (kill, Ctrl-C in the terminal) close the main window as its close button
// does, so that what closing does (a recording renamed from its .partial name) is done. A signal
// handler may call nothing of Qt: it writes a byte into a pipe, and the event loop, watching the
// pipe, does the closing. A second signal of either kind ends the program at once, the default
// way, should the first find the event loop stuck.
#include <QObject>

class QSocketNotifier;
class QWidget;

class TTerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the process's handlers for both signals; the destructor puts the earlier ones back.
  // One object at a time. Throws vorlix::Exception when the pipe cannot be made.
  explicit TTerminationSignals(QWidget& window);
  ~TTerminationSignals() override;

  // Call once window.show() has returned, before the application's event loop runs. A signal
  // closes the modal boxes that are open at once (each runs an event loop of its own), and the
  // window from the application's event loop: closed from inside its own showing (an error box
  // that the first show opens), the window would stay on the screen.
  void WindowShown();

 private:
  void Arrived();

  QWidget& FWindow;
  QSocketNotifier* FNotifier = nullptr;
  bool FLooping = false;     // the application's event loop runs, and the window is shown
  bool FCloseAsked = false;  // a signal came before that
};
