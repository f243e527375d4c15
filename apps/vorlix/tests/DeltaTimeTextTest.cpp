/*
 * Checks the status text for a frame time: three rounded decimals, the locale's decimal separator,
 * and no thousands separator, so that 1234.5 gives 1234.500 in US English and not 1,234.500.
 */
#include "DeltaTimeText.h"

#include <gtest/gtest.h>

TEST(DeltaTimeText, ThreeDecimalsWithTheLocalesSeparatorAndNoGrouping) {
  const struct {
    QLocale locale;
    double deltaTime;
    const char* expected;
  } cases[] = {
      {QLocale::c(), 0.0, "deltaTime = 0.000"},
      {QLocale::c(), 0.016667, "deltaTime = 0.017"},
      {QLocale(QLocale::German, QLocale::Germany), 0.016, "deltaTime = 0,016"},
      {QLocale(QLocale::English, QLocale::UnitedStates), 1234.5, "deltaTime = 1234.500"},
      {QLocale(QLocale::German, QLocale::Germany), 1234.5, "deltaTime = 1234,500"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeltaTimeText(c.deltaTime, c.locale).toStdString(), c.expected) << c.locale.name().toStdString();
}
