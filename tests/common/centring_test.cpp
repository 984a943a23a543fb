#include <gtest/gtest.h>

#include "common/centring.h"

namespace {

using tarq::CentredStart;

// One axis of a window centred on the screen or over another window.
TEST(Centring, HalvesAreTruncatedTowardZero) {
  struct Case {
    int areaStart, areaLength, length, start;
  };
  const Case cases[] = {
      {0, 1280, 600, 340},
      {0, 1281, 600, 340},  // odd excess: the extra pixel goes after the window
      {0, 800, 800, 0},
      {0, 800, 1000, -100},  // larger than the screen
      {0, 800, 1001, -100},  // odd shortfall truncates toward zero, not down
      {100, 600, 400, 200},  // over another window
      {100, 601, 400, 200},
      {-30, 600, 400, 70},   // an owner partly off the screen
      {100, 300, 401, 50},   // a box larger than its owner: -101 / 2 is -50, not -51
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.areaStart << " " << c.areaLength << " " << c.length);
    EXPECT_EQ(CentredStart(c.areaStart, c.areaLength, c.length), c.start);
  }
}

}  // namespace
