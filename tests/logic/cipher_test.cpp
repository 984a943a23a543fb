#include <gtest/gtest.h>
int x;
TEST(Placeholder, Runs) { EXPECT_EQ(x, 0); }
