#include "VorlixApplication.h"

#include <exception>

#include <QMessageBox>
#include <QtDebug>

namespace {

// The error box runs its own event loop, in which the same handler may throw again (a paint
// that fails on every frame): those are written to the log instead of stacking up boxes.
bool GShowingException = false;

}  // namespace

TVorlixApplication::TVorlixApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Vorlix"));
}

bool TVorlixApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowException(QStringLiteral("Unknown exception"));
  }
  return false;
}

void TVorlixApplication::ShowException(const QString& message) {
  if (GShowingException) {
    qWarning().noquote() << "Exception while an error box is open:" << message;
    return;
  }
  GShowingException = true;
  QMessageBox::critical(QApplication::activeWindow(), applicationName(), message);
  GShowingException = false;
}
