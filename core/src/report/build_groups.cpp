#include <string>
#include <utility>

#include "json/writer.h"
#include "report/build.h"
#include "report/grouped.h"

namespace morvane {
namespace {

// Samples shown per group: its first members.
constexpr std::size_t kSamples = 3;

// What the group builds share once their item lists are made: the ratio
// (texts of the groups, no constant per group, over the input size), the
// summary, the budget cut and the metadata.
AnalysisOutput assemble(OutputBuilder& builder, std::string algorithm, std::uint64_t total, std::uint64_t input_bytes,
                        std::vector<GroupOutput> groups, std::vector<OutlierOutput> outliers) {
  std::uint64_t output_bytes = 0;
  for (const GroupOutput& g : groups) {
    output_bytes += g.pattern.size();
    for (const SampleEntry& s : g.samples) output_bytes += s.content.size();
  }
  const double ratio = reduction_ratio(output_bytes, input_bytes);
  const std::uint64_t largest = largest_count(groups);
  return finish_grouped(builder, std::move(algorithm), total, ratio, largest, std::move(groups), std::move(outliers));
}

}  // namespace

AnalysisOutput OutputBuilder::build_from_value_groups(const std::string& field, const KeyedGroups& groups,
                                                      const std::vector<std::size_t>& ungrouped,
                                                      const std::vector<json::Value>& values) && {
  const std::uint64_t total = values.size();
  std::vector<GroupOutput> outputs;
  outputs.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& [value, members] = groups[i];
    GroupOutput out;
    out.id = make_id("group_", i);
    out.name = value;
    out.pattern = "." + field + " = " + value;
    out.count = members.size();
    out.percentage = percentage(out.count, total);
    for (std::size_t k = 0; k < members.size() && k < kSamples; ++k) {
      if (members[k] < values.size()) out.samples.push_back({json::to_compact(values[members[k]]), {}, {}});
    }
    outputs.push_back(std::move(out));
  }

  std::vector<OutlierOutput> outliers;
  const std::string reason = "missing field '" + field + "'";
  for (std::size_t k = 0; k < ungrouped.size(); ++k) {
    const std::size_t p = ungrouped[k];
    if (p >= values.size()) continue;
    // A value has no line: its 1-based position stands in for one.
    outliers.push_back({make_id("ungrouped_", k), json::to_compact(values[p]), p + 1, reason, 0.0});
  }

  return assemble(*this, "group_by(." + field + ")", total, compact_bytes(values), std::move(outputs),
                  std::move(outliers));
}

AnalysisOutput OutputBuilder::build_from_entry_slot_groups(std::uint64_t slot, const KeyedGroups& groups,
                                                           const std::vector<std::size_t>& ungrouped,
                                                           const std::vector<Entry>& grouped) && {
  const std::uint64_t total = grouped.size();
  std::string selector = "slot[";
  json::write_u64(selector, slot);
  selector.push_back(']');

  std::vector<GroupOutput> outputs;
  outputs.reserve(groups.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& [token, members] = groups[i];
    GroupOutput out;
    out.id = make_id("group_", i);
    out.name = token;
    out.pattern = selector + " = " + token;
    out.count = members.size();
    out.percentage = percentage(out.count, total);
    for (std::size_t k = 0; k < members.size() && k < kSamples; ++k) {
      if (members[k] >= grouped.size()) continue;
      const Entry& e = grouped[members[k]];
      out.samples.push_back({e.content(), e.line_numbers(), {}});
    }
    out.line_ranges = line_ranges(grouped, members);
    outputs.push_back(std::move(out));
  }

  std::vector<OutlierOutput> outliers;
  const std::string reason = "no token at " + selector;
  for (std::size_t k = 0; k < ungrouped.size(); ++k) {
    const std::size_t p = ungrouped[k];
    if (p >= grouped.size()) continue;
    outliers.push_back({make_id("ungrouped_", k), grouped[p].content(), grouped[p].first_line_number(), reason, 0.0});
  }

  std::uint64_t input_bytes = 0;
  for (const Entry& e : grouped) input_bytes += e.content_size();
  return assemble(*this, "group_by(" + selector + ")", total, input_bytes, std::move(outputs), std::move(outliers));
}

}  // namespace morvane
