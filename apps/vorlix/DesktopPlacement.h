#pragma once
// Where a window opens: at its stored place and size, moved and shrunk as little as needed to
// lie within what the desktop offers; and how large it may ever grow.
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// wanted moved into available, and shrunk where it is larger.
QRect FitWithin(const QRect& wanted, const QRect& available);

// Puts window at topLeft with its current size, within the available area of the screen there.
void PlaceOnDesktop(QWidget& window, const QPoint& topLeft);

// The largest size a window may take: the width and height of the largest screen (each taken
// over all screens), or kUnknownScreenCeiling when there is none. Software OpenGL in Qt 6.4 runs
// away with memory once a window has been resized to 32767 x 32767 (measured: 165 MB a second
// afterwards); up to 8192 x 8192 it was fine.
QSize WindowSizeCeiling(const QList<QSize>& screenSizes);
inline constexpr QSize kUnknownScreenCeiling(8192, 8192);

// Caps window's maximum size at the ceiling of the screens there are now, and again whenever a
// screen comes or goes.
void CapWindowSize(QWidget& window);
