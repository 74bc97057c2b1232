// The line budget: where a report of at most b lines is cut. Each layout
// counts its own lines per item; each cut keeps the first items of its lists
// and gives what becomes `budget_applied`: nothing without a budget,
// otherwise whether anything was dropped. The builds take their summary and
// reduction ratio from the uncut lists.
//
// A cut depends only on the sizes of the lists, so a build learns it before
// making any item and makes only the items kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace morvane {

// What a cut keeps of a layout's two lists: the first `kept_first` items of
// its main list (groups, schema groups, patterns or outliers) and the first
// `kept_second` of the other one (outliers or singletons; 0 for the
// outlier-focused layout, which has one list).
struct BudgetCut {
  std::size_t kept_first = 0;
  std::size_t kept_second = 0;
  std::optional<bool> applied;
};

// The grouped layout: at most (b - 6) / 15 groups, then at most
// (b - (15 * kept + 9)) / 9 outliers, in unsigned arithmetic that stops at 0.
BudgetCut grouped_budget_cut(std::optional<std::uint64_t> budget, std::size_t groups, std::size_t outliers);

// The outlier-focused layout: the baseline takes 24 lines and each outlier
// 9, so at most (b - 24) / 9 outliers.
BudgetCut outlier_budget_cut(std::optional<std::uint64_t> budget, std::size_t outliers);

// The schema-grouped layout: at most (b - 6) / 12 schema groups, then at
// most (b - (12 * kept + 9)) / 9 outliers.
BudgetCut schema_budget_cut(std::optional<std::uint64_t> budget, std::size_t schemas, std::size_t outliers);

// The path-grouped layout: at most (b - 6) / 12 patterns, then at most
// b - (12 * kept + 10) singletons of one line each.
BudgetCut path_budget_cut(std::optional<std::uint64_t> budget, std::size_t patterns, std::size_t singletons);

}  // namespace morvane
