#include "report/budget.h"

#include "base/numbers.h"

namespace morvane {
namespace {

// Keeps at most `limit` items; whether any were dropped.
template <class Item>
bool keep_at_most(std::vector<Item>& items, std::uint64_t limit) {
  if (items.size() <= limit) return false;
  items.resize(static_cast<std::size_t>(limit));
  return true;
}

// A head of 6 lines, `group_lines` per group, then 9 more lines and 9 per
// outlier: the grouped and schema-grouped layouts differ only in the lines
// of a group.
template <class Group>
std::optional<bool> cut_groups_then_outliers(std::optional<std::uint64_t> budget, std::uint64_t group_lines,
                                             std::vector<Group>& groups, std::vector<OutlierOutput>& outliers) {
  if (!budget) return std::nullopt;
  const bool groups_cut = keep_at_most(groups, saturating_sub(*budget, 6) / group_lines);
  const bool outliers_cut = keep_at_most(outliers, saturating_sub(*budget, group_lines * groups.size() + 9) / 9);
  return groups_cut || outliers_cut;
}

}  // namespace

std::optional<bool> apply_grouped_budget(std::optional<std::uint64_t> budget, std::vector<GroupOutput>& groups,
                                         std::vector<OutlierOutput>& outliers) {
  return cut_groups_then_outliers(budget, 15, groups, outliers);
}

std::optional<bool> apply_outlier_budget(std::optional<std::uint64_t> budget, std::vector<OutlierOutput>& outliers) {
  if (!budget) return std::nullopt;
  return keep_at_most(outliers, saturating_sub(*budget, 24) / 9);
}

std::optional<bool> apply_schema_budget(std::optional<std::uint64_t> budget, std::vector<SchemaGroupOutput>& schemas,
                                        std::vector<OutlierOutput>& outliers) {
  return cut_groups_then_outliers(budget, 12, schemas, outliers);
}

std::optional<bool> apply_path_budget(std::optional<std::uint64_t> budget, std::vector<PathPatternOutput>& patterns,
                                      std::size_t& singletons) {
  if (!budget) return std::nullopt;
  const bool patterns_cut = keep_at_most(patterns, saturating_sub(*budget, 6) / 12);
  const std::uint64_t singleton_limit = saturating_sub(*budget, 12 * patterns.size() + 10);
  const bool singletons_cut = singletons > singleton_limit;
  if (singletons_cut) singletons = static_cast<std::size_t>(singleton_limit);
  return patterns_cut || singletons_cut;
}

}  // namespace morvane
