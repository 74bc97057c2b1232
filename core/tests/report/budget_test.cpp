/*
 * Checks the line-budget arithmetic behind each report layout. Table-driven cases call the cut
 * functions directly and compare how many first-tier and second-tier items each keeps, and whether
 * the cut counts as applied. A missing budget keeps everything and leaves applied unset. Applied
 * is false when everything fits, even at budget zero with nothing to keep.
 */
#include "report/budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace morvane {
namespace {

TEST(GroupedBudget, CutsGroupsThenOutliersByLines) {
  struct Case {
    std::optional<std::uint64_t> budget;
    std::size_t groups, outliers;
    std::size_t kept_groups, kept_outliers;
    std::optional<bool> applied;
  };
  // In the grouped cut, groups cost 15 lines each after a fixed 6, and outliers cost 9 lines each
  // from what is left after 3 more, stopping at zero. For example, budget 20 keeps (20 - 6) / 15 =
  // 0 groups and (20 - 6 - 3) / 9 = 1 outlier.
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
    const BudgetCut cut = grouped_budget_cut(c.budget, c.groups, c.outliers);
    // value_or(999) labels the no-budget case in failure messages.
    EXPECT_EQ(cut.applied, c.applied) << c.budget.value_or(999);
    EXPECT_EQ(cut.kept_first, c.kept_groups) << c.budget.value_or(999);
    EXPECT_EQ(cut.kept_second, c.kept_outliers) << c.budget.value_or(999);
  }
}

TEST(Budget, OtherLayoutsCutByTheirLines) {
  struct Case {
    std::optional<std::uint64_t> budget;
    std::size_t first, second;
    BudgetCut outlier, schema, path;
  };
  const Case cases[] = {
      {std::nullopt, 7, 7, {7, 0, std::nullopt}, {7, 7, std::nullopt}, {7, 7, std::nullopt}},
      // (50 - 24) / 9 = 2 outliers; (50 - 6) / 12 = 3 schema groups, (50 - 45) / 9 = 0 outliers;
      // 3 patterns, 50 - 46 = 4 singletons
      {50, 9, 9, {2, 0, true}, {3, 0, true}, {3, 4, true}},
      {50, 1, 1, {1, 0, false}, {1, 1, false}, {1, 1, false}},
      {10, 1, 1, {0, 0, true}, {0, 0, true}, {0, 0, true}},
      {0, 0, 0, {0, 0, false}, {0, 0, false}, {0, 0, false}},
  };
  for (const Case& c : cases) {
    const auto same = [&](const BudgetCut& got, const BudgetCut& want, const char* layout) {
      EXPECT_EQ(got.kept_first, want.kept_first) << layout << " " << c.budget.value_or(999);
      EXPECT_EQ(got.kept_second, want.kept_second) << layout << " " << c.budget.value_or(999);
      EXPECT_EQ(got.applied, want.applied) << layout << " " << c.budget.value_or(999);
    };
    // The outlier layout takes only the first count, so its kept_second stays 0 even with no
    // budget.
    same(outlier_budget_cut(c.budget, c.first), c.outlier, "outlier");
    same(schema_budget_cut(c.budget, c.first, c.second), c.schema, "schema");
    same(path_budget_cut(c.budget, c.first, c.second), c.path, "path");
  }
}

}  // namespace
}  // namespace morvane
