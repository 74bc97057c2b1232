#include "report/budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {
namespace {

TEST(GroupedBudget, CutsGroupsThenOutliersByLines) {
  struct Case {
    std::optional<std::uint64_t> budget;
    std::size_t groups, outliers;
    std::size_t kept_groups, kept_outliers;
    std::optional<bool> applied;
  };
  const Case cases[] = {
      {std::nullopt, 9, 9, 9, 9, std::nullopt},
      {50, 4, 3, 2, 1, true},  // (50 - 6) / 15 = 2 groups, (50 - 39) / 9 = 1 outlier
      {50, 2, 1, 2, 1, false},
      {50, 1, 9, 1, 2, true},  // fewer groups leave room for outliers: (50 - 24) / 9
      {36, 4, 2, 2, 0, true},  // 36 - 39 stops at 0
      {20, 3, 3, 0, 1, true},
      {21, 3, 0, 1, 0, true},
      {5, 1, 1, 0, 0, true},
      {0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<GroupOutput> groups(c.groups);
    std::vector<OutlierOutput> outliers(c.outliers);
    EXPECT_EQ(apply_grouped_budget(c.budget, groups, outliers), c.applied) << c.budget.value_or(999);
    EXPECT_EQ(groups.size(), c.kept_groups) << c.budget.value_or(999);
    EXPECT_EQ(outliers.size(), c.kept_outliers) << c.budget.value_or(999);
  }
}

}  // namespace
}  // namespace morvane
