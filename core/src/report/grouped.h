// Pieces shared by the grouped builds (templates, edit-distance clusters,
// value and slot groups).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/entry.h"
#include "report/build.h"

namespace morvane {

// Size of the groups' texts over the size of the entries' texts: the sum,
// per group, of its pattern's bytes, its samples' content bytes and 8, over
// the sum of the entries' content bytes. 0.0 without entries or input bytes.
double calculate_reduction_ratio(const std::vector<Entry>& entries, const std::vector<GroupOutput>& groups);

// The end of every grouped build: the summary from the uncut lists, the
// line-budget cut, the metadata and the layout. Releases the builder's entries.
AnalysisOutput finish_grouped(OutputBuilder& builder, std::string algorithm, std::uint64_t total,
                              double reduction_ratio, std::uint64_t largest, std::vector<GroupOutput> groups,
                              std::vector<OutlierOutput> outliers);

}  // namespace morvane
