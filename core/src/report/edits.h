// The edits of a built document: `top` keeps the first items of the main
// list, `label` renames schema groups and path patterns by a sample value.
#pragma once

#include <cstdint>
#include <string>

#include "report/document.h"

namespace morvane {

// Keeps the first n items of the layout's main list (groups, outliers,
// schemas or patterns); `budget_applied` becomes true when any are dropped.
void apply_top(AnalysisOutput& output, std::uint64_t n);

// Names each schema group, and describes each path pattern, by the first
// sample value under `field` where it has one; other layouts stay as built.
void apply_label(AnalysisOutput& output, const std::string& field);

}  // namespace morvane
