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

// The outliers of the template and cluster builds: for every group of
// exactly one member inside the entry list, in group order, "outlier_<n>"
// with that entry's text and first line number, the reason "rare_pattern"
// and the score 1 / (number of entries). `members_of(group)` gives a group's
// member positions.
template <class Groups, class MembersOf>
std::vector<OutlierOutput> rare_pattern_outliers(const std::vector<Entry>& entries, const Groups& groups,
                                                 MembersOf members_of) {
  std::vector<OutlierOutput> outliers;
  for (const auto& group : groups) {
    const auto& members = members_of(group);
    if (members.size() != 1 || members.front() >= entries.size()) continue;
    const Entry& entry = entries[members.front()];
    outliers.push_back({make_id("outlier_", outliers.size()), entry.content(), entry.first_line_number(),
                        "rare_pattern", 1.0 / static_cast<double>(entries.size())});
  }
  return outliers;
}

// The end of every grouped build: the summary from the uncut lists, the
// line-budget cut and the document (finish_document).
AnalysisOutput finish_grouped(OutputBuilder& builder, std::string algorithm, std::uint64_t total,
                              double reduction_ratio, std::uint64_t largest, std::vector<GroupOutput> groups,
                              std::vector<OutlierOutput> outliers);

}  // namespace morvane
