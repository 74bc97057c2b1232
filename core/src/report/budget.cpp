/*
 * Computes where a line budget cuts each report layout, using only the sizes of its lists. Each
 * cut subtracts a fixed head from the budget and divides the rest by the lines one main item
 * takes. It keeps that many main items, then splits what remains after them and a second fixed
 * block among the second list. saturating_sub holds every remainder at 0, so a small budget keeps
 * nothing rather than wrapping.
 */
#include "report/budget.h"

#include "base/numbers.h"

namespace morvane {
namespace {

// At most `limit` of `size` items.
std::size_t at_most(std::size_t size, std::uint64_t limit) {
  // The 64-bit limit is cast only when it is below size, so the cast value always fits in size_t.
  return limit < size ? static_cast<std::size_t>(limit) : size;
}

// A head of 6 lines, `group_lines` per group, then 9 more lines and 9 per
// outlier: the grouped and schema-grouped layouts differ only in the lines
// of a group.
BudgetCut groups_then_outliers(std::optional<std::uint64_t> budget, std::uint64_t group_lines, std::size_t groups,
                               std::size_t outliers) {
  if (!budget) return {groups, outliers, std::nullopt};
  BudgetCut cut;
  // With a budget of 100 and 15 lines per group: (100 - 6) / 15 = 6 groups kept.
  cut.kept_first = at_most(groups, saturating_sub(*budget, 6) / group_lines);
  // Continuing: 100 - (15 * 6 + 9) = 1, and 1 / 9 = 0 outliers kept.
  cut.kept_second = at_most(outliers, saturating_sub(*budget, group_lines * cut.kept_first + 9) / 9);
  // True only when either list lost an item; a budget large enough for both lists gives false, not
  // nullopt.
  cut.applied = cut.kept_first < groups || cut.kept_second < outliers;
  return cut;
}

}  // namespace

BudgetCut grouped_budget_cut(std::optional<std::uint64_t> budget, std::size_t groups, std::size_t outliers) {
  return groups_then_outliers(budget, 15, groups, outliers);
}

BudgetCut outlier_budget_cut(std::optional<std::uint64_t> budget, std::size_t outliers) {
  if (!budget) return {outliers, 0, std::nullopt};
  const std::size_t kept = at_most(outliers, saturating_sub(*budget, 24) / 9);
  return {kept, 0, kept < outliers};
}

BudgetCut schema_budget_cut(std::optional<std::uint64_t> budget, std::size_t schemas, std::size_t outliers) {
  return groups_then_outliers(budget, 12, schemas, outliers);
}

BudgetCut path_budget_cut(std::optional<std::uint64_t> budget, std::size_t patterns, std::size_t singletons) {
  if (!budget) return {patterns, singletons, std::nullopt};
  BudgetCut cut;
  cut.kept_first = at_most(patterns, saturating_sub(*budget, 6) / 12);
  // Singletons take one line each, so the remainder itself is the count kept.
  cut.kept_second = at_most(singletons, saturating_sub(*budget, 12 * cut.kept_first + 10));
  cut.applied = cut.kept_first < patterns || cut.kept_second < singletons;
  return cut;
}

}  // namespace morvane
