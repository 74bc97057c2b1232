// The line budget: where a report of at most b lines is cut. Each layout
// counts its own lines per item; each cut keeps the first items of its lists
// and returns what becomes `budget_applied`: nothing without a budget,
// otherwise whether anything was dropped. The builds take their summary and
// reduction ratio from the uncut lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "report/document.h"

namespace morvane {

// The grouped layout: at most (b - 6) / 15 groups, then at most
// (b - (15 * kept + 9)) / 9 outliers, in unsigned arithmetic that stops at 0.
std::optional<bool> apply_grouped_budget(std::optional<std::uint64_t> budget, std::vector<GroupOutput>& groups,
                                         std::vector<OutlierOutput>& outliers);

// The outlier-focused layout: the baseline takes 24 lines and each outlier
// 9, so at most (b - 24) / 9 outliers.
std::optional<bool> apply_outlier_budget(std::optional<std::uint64_t> budget, std::vector<OutlierOutput>& outliers);

// The schema-grouped layout: at most (b - 6) / 12 schema groups, then at
// most (b - (12 * kept + 9)) / 9 outliers.
std::optional<bool> apply_schema_budget(std::optional<std::uint64_t> budget, std::vector<SchemaGroupOutput>& schemas,
                                        std::vector<OutlierOutput>& outliers);

// The path-grouped layout: at most (b - 6) / 12 patterns, then at most
// b - (12 * kept + 10) singletons of one line each. The singletons are only
// counted here: the build writes out the ones kept.
std::optional<bool> apply_path_budget(std::optional<std::uint64_t> budget, std::vector<PathPatternOutput>& patterns,
                                      std::size_t& singletons);

}  // namespace morvane
