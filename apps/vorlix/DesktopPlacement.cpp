/*
 * Fits a window's rectangle into a screen's available area and bounds how far the window can grow.
 * The geometry is computed by functions that take plain rectangles and sizes; the others query the
 * screens and apply the results.
 */
#include "DesktopPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect FitWithin(const QRect& wanted, const QRect& available) {
  QRect fitted(wanted.topLeft(), wanted.size().boundedTo(available.size()));
  // Shrinking first keeps the clamp's bounds in order. QRect's right() is left + width - 1, hence
  // the + 1: for 0 to 1919 and a width of 800, left is at most 1120.
  fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
  fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
  return fitted;
}

void PlaceOnDesktop(QWidget& window, const QPoint& topLeft) {
  QScreen* screen = QGuiApplication::screenAt(topLeft);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect placed = FitWithin(QRect(topLeft, window.size()), screen->availableGeometry());
  window.resize(placed.size());
  window.move(placed.topLeft());
}

QSize WindowSizeCeiling(const QList<QSize>& screenSizes) {
  if (screenSizes.isEmpty()) return kUnknownScreenCeiling;
  QSize ceiling(0, 0);
  for (const QSize& size : screenSizes) ceiling = ceiling.expandedTo(size);
  return ceiling;
}

void CapWindowSize(QWidget& window) {
  const auto cap = [&window] {
    QList<QSize> sizes;
    for (const QScreen* screen : QGuiApplication::screens()) sizes << screen->size();
    // The minimum size wins over a smaller ceiling.
    window.setMaximumSize(WindowSizeCeiling(sizes).expandedTo(window.minimumSize()));
  };
  cap();
  QObject::connect(qApp, &QGuiApplication::screenAdded, &window, cap);
  QObject::connect(qApp, &QGuiApplication::screenRemoved, &window, cap);
}
