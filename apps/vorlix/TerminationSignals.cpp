#include "TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include "base/Errors.h"

namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};

// The pipe's ends: the handler writes, the notifier reads. -1 while no object is installed.
int GReadEnd = -1;
int GWriteEnd = -1;
std::array<struct sigaction, kSignals.size()> GEarlier{};

// Only async-signal-safe calls: sigaction, write, and errno kept for the code it interrupted. A
// full pipe drops the byte, which is fine: the bytes already there make the event loop act.
void OnSignal(int) {
  const int saved = errno;
  // The next signal of either kind ends the program the default way.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  for (const int signal : kSignals) sigaction(signal, &fallback, nullptr);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(GWriteEnd, &byte, 1);
  errno = saved;
}

// Each box rejected returns from its event loop once the caller returns to it; a box that stays
// open (one that refuses) ends the search rather than spinning on it.
void CloseModalBoxes() {
  for (QWidget* modal = QApplication::activeModalWidget(); modal;) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    QWidget* next = QApplication::activeModalWidget();
    if (next == modal) break;
    modal = next;
  }
}

}  // namespace

TTerminationSignals::TTerminationSignals(QWidget& window) : QObject(&window), FWindow(window) {
  VX_ASSERT_MSG(GReadEnd < 0, "One set of termination handlers at a time");
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw vorlix::Exception(std::string("cannot make the pipe for SIGTERM and SIGINT: ") + std::strerror(errno));
  GReadEnd = ends[0];
  GWriteEnd = ends[1];
  FNotifier = new QSocketNotifier(GReadEnd, QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::Arrived);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Restarted system calls keep the rest of the program unaware of the signal.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &GEarlier[i]);
}

TTerminationSignals::~TTerminationSignals() {
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &GEarlier[i], nullptr);
  delete FNotifier;
  close(GReadEnd);
  close(GWriteEnd);
  GReadEnd = GWriteEnd = -1;
}

void TTerminationSignals::WindowShown() {
  // Posted now, after the showing: only the application's event loop (or a box opened inside it)
  // runs it.
  QTimer::singleShot(0, this, [this] {
    FLooping = true;
    if (FCloseAsked) FWindow.close();
  });
}

void TTerminationSignals::Arrived() {
  char bytes[64];
  bool arrived = false;
  while (read(GReadEnd, bytes, sizeof bytes) > 0) arrived = true;
  if (!arrived) return;
  CloseModalBoxes();
  if (FLooping) {
    FWindow.close();
  } else {
    FCloseAsked = true;
  }
}
