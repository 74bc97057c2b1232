#include "report/budget.h"

#include "base/numbers.h"

namespace morvane {
namespace {

// At most `limit` of `size` items.
std::size_t at_most(std::size_t size, std::uint64_t limit) {
  return limit < size ? static_cast<std::size_t>(limit) : size;
}

// A head of 6 lines, `group_lines` per group, then 9 more lines and 9 per
// outlier: the grouped and schema-grouped layouts differ only in the lines
// of a group.
BudgetCut groups_then_outliers(std::optional<std::uint64_t> budget, std::uint64_t group_lines, std::size_t groups,
                               std::size_t outliers) {
  if (!budget) return {groups, outliers, std::nullopt};
  BudgetCut cut;
  cut.kept_first = at_most(groups, saturating_sub(*budget, 6) / group_lines);
  cut.kept_second = at_most(outliers, saturating_sub(*budget, group_lines * cut.kept_first + 9) / 9);
  cut.applied = cut.kept_first < groups || cut.kept_second < outliers;
  return cut;
}

// Keeps the first items of both lists as `cut` says.
template <class First, class Second>
std::optional<bool> keep(const BudgetCut& cut, std::vector<First>& first, std::vector<Second>& second) {
  first.resize(cut.kept_first);
  second.resize(cut.kept_second);
  return cut.applied;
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
  cut.kept_second = at_most(singletons, saturating_sub(*budget, 12 * cut.kept_first + 10));
  cut.applied = cut.kept_first < patterns || cut.kept_second < singletons;
  return cut;
}

std::optional<bool> apply_grouped_budget(std::optional<std::uint64_t> budget, std::vector<GroupOutput>& groups,
                                         std::vector<OutlierOutput>& outliers) {
  return keep(grouped_budget_cut(budget, groups.size(), outliers.size()), groups, outliers);
}

std::optional<bool> apply_outlier_budget(std::optional<std::uint64_t> budget, std::vector<OutlierOutput>& outliers) {
  const BudgetCut cut = outlier_budget_cut(budget, outliers.size());
  outliers.resize(cut.kept_first);
  return cut.applied;
}

std::optional<bool> apply_schema_budget(std::optional<std::uint64_t> budget, std::vector<SchemaGroupOutput>& schemas,
                                        std::vector<OutlierOutput>& outliers) {
  return keep(schema_budget_cut(budget, schemas.size(), outliers.size()), schemas, outliers);
}

std::optional<bool> apply_path_budget(std::optional<std::uint64_t> budget, std::vector<PathPatternOutput>& patterns,
                                      std::size_t& singletons) {
  const BudgetCut cut = path_budget_cut(budget, patterns.size(), singletons);
  patterns.resize(cut.kept_first);
  singletons = cut.kept_second;
  return cut.applied;
}

}  // namespace morvane
