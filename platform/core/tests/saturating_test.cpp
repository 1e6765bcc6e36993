/*
 * Checks that saturatingAdd stops at the qint64 limit which an overflowing sum would pass, while
 * sums in range stay exact, even kMax + kMin = -1 across the whole span.
 */
#include "platform/core/saturating.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform {
namespace {

TEST(CoreSaturating, AddHoldsAtTheLimits) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  struct Case {
    qint64 a, b, sum;
  };
  const Case cases[] = {
      {1, 2, 3},        {-5, 3, -2},          {kMax, 1, kMax},    {kMax - 1, 1, kMax}, {kMax, kMin, -1},
      {kMin, -1, kMin}, {kMin + 1, -1, kMin}, {kMax, kMax, kMax}, {kMin, kMin, kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

}  // namespace
}  // namespace platform
