// Message patterns: each "{}" takes the next argument, texts and numbers alike.
#include <gtest/gtest.h>

#include <string>

#include "base/MessageFormat.h"

namespace {

TEST(MessageFormat, FillsEachPlaceInTurn) {
  EXPECT_EQ(FormatMessage("{}: line {}, {} s", std::string("a.txt"), 3, 0.25), "a.txt: line 3, 0.25 s");
  EXPECT_EQ(FormatMessage("{} of {}", "one"), "one of {}");  // a place without an argument stays
  EXPECT_EQ(FormatMessage("no places", "unused"), "no places");
  EXPECT_EQ(FormatMessage("{}{}", "{}", "x"), "{}x");  // an argument is not a pattern
}

}  // namespace
