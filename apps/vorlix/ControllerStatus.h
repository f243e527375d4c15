#pragma once
// What the window shows of a controller: its name on the status line while it drives, and its
// failure in an error box.
#include <QString>

#include "world/DriveController.h"
#include "world/DriveSession.h"

class QObject;

// "   controller NAME" while a controller drives (not while a replay plays), else empty.
QString ControllerText(const TDriveSession& session, bool replaying);

// Shows the failure in the application's error box once the frame handler has returned, so that
// the frame clock goes on while the box is open: the keyboard drives on.
void ShowControllerFailure(QObject* context, const EControllerFailed& failure);
