#pragma once
// The status line's frame time.
#include <QLocale>
#include <QString>

// "deltaTime = 0.016" with three decimals and the locale's decimal separator, never grouped.
QString DeltaTimeText(double deltaTime, const QLocale& locale = QLocale());
