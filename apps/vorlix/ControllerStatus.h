#pragma once
// What the window shows of the robots' drive: which robot the keys drive and its controller's name
// on the status line, and a controller's failure in an error box.
#include <QString>

#include "world/DriveController.h"
#include "world/DriveSession.h"

class QObject;
class TTestWorld;

// While no replay plays: "   driving NAME" when world has several robots, then "   controller NAME"
// while a controller drives the robot the keys drive. Empty otherwise (a replay drives the first
// robot alone).
QString ControllerText(const TDriveSession& session, const TTestWorld& world, bool replaying);

// Shows the failure in the application's error box once the frame handler has returned, so that
// the frame clock goes on while the box is open: the keyboard drives on. robotName, the failed
// controller's robot, is named when the world has several (empty: it is not); keyboardDrives says
// whether the keys drive that robot now, or it stands braked.
void ShowControllerFailure(QObject* context, const EControllerFailed& failure, const QString& robotName = {},
                           bool keyboardDrives = true);
