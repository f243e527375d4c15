/*
 * Composes the status line's drive text from the session's driven robot, and turns a controller's
 * failure into a queued error box.
 */
#include "ControllerStatus.h"

#include <QObject>

#include "VorlixApplication.h"
#include "world/TestWorld.h"

QString ControllerText(const TDriveSession& session, const TTestWorld& world, bool replaying) {
  if (replaying) return {};
  const size_t driven = session.DrivenRobot();
  QString text;
  // The index is checked against the robots before it is used for the name.
  if (world.Robots().size() > 1 && driven < world.Robots().size())
    text = QStringLiteral("   driving ") + QString::fromStdString(world.Robots()[driven].name);
  if (const TDriveController* controller = session.Controller(driven))
    text += QStringLiteral("   controller ") + QString::fromStdString(controller->Name());
  return text;
}

void ShowControllerFailure(QObject* context, const EControllerFailed& failure, const QString& robotName,
                           bool keyboardDrives) {
  QString outcome;
  // An empty name decides first: keyboardDrives is then not looked at.
  if (robotName.isEmpty())
    outcome = QStringLiteral("The controller is stopped; the keyboard drives.");
  else if (keyboardDrives)
    outcome = QStringLiteral("The controller of %1 is stopped; the keyboard drives it.").arg(robotName);
  else
    outcome = QStringLiteral("The controller of %1 is stopped; %1 stands braked.").arg(robotName);
  const QString message = QString::fromUtf8(failure.what()) + QStringLiteral("\n\n") + outcome;
  // The lambda holds its own copy of the finished text, because it runs from the event loop after
  // failure's reference may have ended.
  QMetaObject::invokeMethod(
      context, [message] { TVorlixApplication::ShowException(message); }, Qt::QueuedConnection);
}
