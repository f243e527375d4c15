/*
 * Formats the controller's name for display and queues its failure message for the event loop.
 */
#include "ControllerStatus.h"

#include <QObject>

#include "VorlixApplication.h"

QString ControllerText(const TDriveSession& session, bool replaying) {
  if (replaying || !session.Controller()) return {};
  return QStringLiteral("   controller ") + QString::fromStdString(session.Controller()->Name());
}

void ShowControllerFailure(QObject* context, const EControllerFailed& failure) {
  // Copied out now, because the queued call runs after failure may have gone out of scope.
  const QString message =
      QString::fromUtf8(failure.what()) + QStringLiteral("\n\nThe controller is stopped; the keyboard drives.");
  QMetaObject::invokeMethod(
      context, [message] { TVorlixApplication::ShowException(message); }, Qt::QueuedConnection);
}
