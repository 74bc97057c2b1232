#include "report/build.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace morvane {
namespace {

TEST(SharedRules, Identifiers) {
  EXPECT_EQ(make_id("group_", 0), "group_0");
  EXPECT_EQ(make_id("outlier_", 12), "outlier_12");
  EXPECT_EQ(make_id("var_", 18446744073709551615u), "var_18446744073709551615");
}

TEST(SharedRules, PercentageDividesFirst) {
  struct Case {
    std::uint64_t count, total;
    double expected;
  };
  const Case cases[] = {
      {1, 3, 33.33333333333333},  // multiplying first would give 33.333333333333336
      {2, 3, 66.66666666666666}, {3, 3, 100.0}, {0, 5, 0.0}, {4, 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percentage(c.count, c.total), c.expected) << c.count << "/" << c.total;
  }
}

}  // namespace
}  // namespace morvane
