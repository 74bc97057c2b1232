// Pieces shared by the grouped builds (templates, edit-distance clusters,
// value and slot groups).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/entry.h"
#include "report/build.h"

namespace morvane {

// The entries' content bytes, summed.
std::uint64_t content_bytes(const std::vector<Entry>& entries);

// Size of the groups' texts over the size of the entries' texts: the sum,
// per group, of its pattern's bytes, its samples' content bytes and 8, over
// `input_bytes`, the entries' content bytes. 0.0 without input bytes.
double calculate_reduction_ratio(std::uint64_t input_bytes, const std::vector<GroupOutput>& groups);
// One group's share of that sum, for a build that adds it up as it goes.
inline std::uint64_t group_output_bytes(std::uint64_t pattern_bytes, std::uint64_t sample_content_bytes) {
  return pattern_bytes + sample_content_bytes + 8;
}

// The outliers of the template and cluster builds: for every group of
// exactly one member, in group order, "outlier_<n>" with that entry's text
// and first line number, the reason "rare_pattern" and the score
// 1 / `total` (the number of entries). `sole_member(group)` gives the
// group's one member, or nullptr for a group of any other size.
template <class Groups, class SoleMember>
std::vector<OutlierOutput> rare_pattern_outliers(const Groups& groups, std::uint64_t total, SoleMember sole_member) {
  std::vector<OutlierOutput> outliers;
  for (const auto& group : groups) {
    const Entry* entry = sole_member(group);
    if (entry == nullptr) continue;
    outliers.push_back({make_id("outlier_", outliers.size()), entry->content(), entry->first_line_number(),
                        "rare_pattern", 1.0 / static_cast<double>(total)});
  }
  return outliers;
}

// The end of every grouped build: the summary from the uncut lists, the
// line-budget cut and the document (finish_document).
AnalysisOutput finish_grouped(OutputBuilder& builder, std::string algorithm, std::uint64_t total,
                              double reduction_ratio, std::uint64_t largest, std::vector<GroupOutput> groups,
                              std::vector<OutlierOutput> outliers);

}  // namespace morvane
