#pragma once
// Where a window opens: at its stored place and size, moved and shrunk as little as needed to
// lie within what the desktop offers.
#include <QRect>

class QWidget;

// wanted moved into available, and shrunk where it is larger.
QRect FitWithin(const QRect& wanted, const QRect& available);

// Puts window at topLeft with its current size, within the available area of the screen there.
void PlaceOnDesktop(QWidget& window, const QPoint& topLeft);
