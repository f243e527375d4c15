/*
 * Formats on a copy of the locale, so English shows 1234.5 as 1234.500, ungrouped.
 */
#include "DeltaTimeText.h"

QString DeltaTimeText(double deltaTime, const QLocale& locale) {
  QLocale numbers = locale;
  numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
  return QStringLiteral("deltaTime = ") + numbers.toString(deltaTime, 'f', 3);
}
