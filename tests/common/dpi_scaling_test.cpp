#include <gtest/gtest.h>

#include "common/dpi_scaling.h"

namespace {

TEST(DpiScaling, DesignPixelsScaleByTheDensityRoundedHalfAwayFromZero) {
  const struct {
    int pixels, dpi, scaled;
  } cases[] = {
      {594, 96, 594},  {422, 96, 422}, {21, 96, 21}, {-13, 96, -13}, {0, 144, 0},  // 96 DPI changes nothing
      {594, 144, 891}, {422, 144, 633}, {8, 144, 12},                             // 150 %
      {21, 144, 32},   {13, 144, 20},   {3, 144, 5},  {-13, 144, -20},            // halves away from zero
      {17, 120, 21},   {13, 120, 16},   {25, 120, 31},                            // 125 %: 21.25, 16.25, 31.25
      {75, 192, 150},  {-27, 192, -54},                                           // 200 %
      {1000000, 192, 2000000},                                                    // no overflow on the way
  };
  for (const auto& c : cases) EXPECT_EQ(tarq::ScaledToDpi(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
}

TEST(DpiScaling, ARectangleScalesEachOfItsNumbersAsALength) {
  EXPECT_EQ(tarq::ScaledToDpi(tarq::Rect{8, 14, 259, 16}, 96), (tarq::Rect{8, 14, 259, 16}));
  EXPECT_EQ(tarq::ScaledToDpi(tarq::Rect{8, 14, 259, 16}, 144), (tarq::Rect{12, 21, 389, 24}));
  EXPECT_EQ(tarq::ScaledToDpi(tarq::Rect{-3, 0, 21, 13}, 144), (tarq::Rect{-5, 0, 32, 20}));
}

}  // namespace
