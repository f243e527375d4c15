// Errors: a stream reader's error named by its source.
#include <gtest/gtest.h>

#include "base/Errors.h"

namespace {

// A stream reader's error gains the name of its source and keeps its kind and place.
TEST(Errors, AnErrorInASourceKeepsItsKindAndPlace) {
  try {
    try {
      throw vorlix::EParseError("line 4: bad", 4, 2);
    } catch (const vorlix::Exception&) {
      vorlix::RethrowInSource("drive.txt");
    }
    ADD_FAILURE() << "nothing was thrown";
  } catch (const vorlix::EParseError& e) {
    EXPECT_STREQ(e.what(), "drive.txt: line 4: bad");
    EXPECT_EQ(e.Line(), 4u);
    EXPECT_EQ(e.Column(), 2u);
  }
}

}  // namespace
