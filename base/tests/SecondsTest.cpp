// Times written as text, as the command line and the scripts give them.
#include "base/Seconds.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Every time on the command line and in scripts is read by ParseSeconds.
TEST(Seconds, DecimalNumbersOfZeroOrMoreOnly) {
  const struct {
    const char* text;
    std::optional<double> seconds;
  } cases[] = {
      {"2", 2.0},    {"0.25", 0.25},     {".5", 0.5},     {"1.", 1.0},         {"1e-3", 1e-3}, {"1E+2", 100.0},
      {"0", 0.0},    {"1e-320", 1e-320}, {"1e-400", 0.0}, {"0.001e-400", 0.0}, {"0e999", 0.0}, {"1e308", 1e308},
      {"1e309", {}}, {"1000e306", {}},   {"-1", {}},      {"-0", {}},          {"+1", {}},     {"0x10", {}},
      {"inf", {}},   {"nan", {}},        {"", {}},        {"1e", {}},          {"e5", {}},     {".", {}},
      {" 1", {}},    {"1 ", {}},         {"1,5", {}},     {"1e+", {}},         {"1-", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSeconds(c.text), c.seconds) << '"' << c.text << '"';
}

}  // namespace
