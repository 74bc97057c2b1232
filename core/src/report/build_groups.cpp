/*
 * Builds the grouped document of a group_by, over a field of JSON values or over a token slot of
 * line entries. Both builds take a grouped_budget_cut first and make only the kept groups and
 * outliers. They still add every group's pattern and sample texts to output_bytes, so the ratio
 * reflects the uncut result. The slot build fills samples, line ranges and outliers in one walk of
 * the parser's entries, indexed by position into group_of. assemble then passes the ratio, the
 * uncut summary and the cut to finish_document.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analyses/slot_groups.h"
#include "input/entry_parser.h"
#include "json/writer.h"
#include "report/budget.h"
#include "report/build.h"

namespace morvane {
namespace {

// The end of the group builds: the ratio (texts of the groups, no constant
// per group, over the input size), the summary from the uncut counts and
// the metadata.
AnalysisOutput assemble(OutputBuilder& builder, std::string algorithm, std::uint64_t total, std::uint64_t input_bytes,
                        std::uint64_t output_bytes, AnalysisSummary summary, const BudgetCut& cut,
                        std::vector<GroupOutput> groups, std::vector<OutlierOutput> outliers) {
  // Unlike the cluster build, no per-group constant of 8 is added here; output_bytes holds only
  // the texts themselves.
  return finish_document(builder, std::move(algorithm), total, reduction_ratio(output_bytes, input_bytes), summary,
                         cut.applied, {AlgorithmResults::Grouped{std::move(groups), std::move(outliers)}});
}

}  // namespace

AnalysisOutput OutputBuilder::build_from_value_groups(const std::string& field, const KeyedGroups& groups,
                                                      std::uint64_t ungrouped_count,
                                                      const std::vector<std::size_t>& ungrouped,
                                                      const std::vector<json::Value>& values) && {
  const std::uint64_t total = values.size();
  // Only the groups and ungrouped values the budget keeps are made; the
  // ratio counts the texts of every group.
  const BudgetCut cut = grouped_budget_cut(budget, groups.size(), ungrouped_count);
  // Kept groups are the first kept_first, so push_back in loop order keeps each output at its
  // group's position.
  std::vector<GroupOutput> outputs;
  outputs.reserve(cut.kept_first);
  std::uint64_t output_bytes = 0;
  std::string compact;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const KeyedGroup& group = groups[i];
    const bool kept = i < cut.kept_first;
    GroupOutput out;
    // Field "level" and key "error" give ".level = error"; its bytes count for every group, kept
    // or not.
    const std::string pattern = "." + field + " = " + group.key;
    output_bytes += pattern.size();
    if (kept) {
      out.id = make_id("group_", i);
      out.name = group.key;
      out.pattern = pattern;
      out.count = group.count;
      out.percentage = percentage(out.count, total);
    }
    // first_members holds positions into values; at most kGroupSamples of them are read, fewer
    // when the group is smaller.
    for (std::size_t k = 0; k < group.count && k < kGroupSamples; ++k) {
      const std::size_t p = group.first_members[k];
      // A position past the end of values is skipped and adds no bytes.
      if (p >= values.size()) continue;
      compact.clear();
      json::write_compact(compact, values[p]);
      output_bytes += compact.size();
      if (kept) out.samples.push_back({compact, {}, {}});
    }
    if (kept) outputs.push_back(std::move(out));
  }

  std::vector<OutlierOutput> outliers;
  outliers.reserve(std::min(cut.kept_second, ungrouped.size()));
  const std::string reason = "missing field '" + field + "'";
  // The loop ends once kept_second outliers exist. ungrouped may list fewer than ungrouped_count,
  // and skipped positions still advance k, so ids can have gaps. The 1-based position is reported
  // as the outlier's line.
  for (std::size_t k = 0; k < ungrouped.size() && outliers.size() < cut.kept_second; ++k) {
    const std::size_t p = ungrouped[k];
    if (p >= values.size()) continue;
    // A value has no line: its 1-based position stands in for one.
    outliers.push_back({make_id("ungrouped_", k), json::to_compact(values[p]), p + 1, reason, 0.0});
  }

  // Counts come from the uncut groups and ungrouped_count, so the summary does not depend on the
  // budget.
  const AnalysisSummary summary{groups.size(), ungrouped_count, largest_count(groups)};
  // The input size is the compact JSON of all values, while the slot build sums entry content
  // instead.
  return assemble(*this, "group_by(." + field + ")", total, compact_bytes(values), output_bytes, summary, cut,
                  std::move(outputs), std::move(outliers));
}

AnalysisOutput OutputBuilder::build_from_entry_slot_groups(std::uint64_t slot, const SlotGroups& groups,
                                                           std::string_view text, const EntryParser& parser) && {
  // Slot 2 gives the selector "slot[2]", used in patterns, the reason and the algorithm name.
  std::string selector = "slot[";
  json::write_u64(selector, slot);
  selector.push_back(']');
  const std::string reason = "no token at " + selector;

  // Only the groups and ungrouped entries the budget keeps are made, from
  // one walk of the entries; the ratio counts the texts of every group.
  const BudgetCut cut = grouped_budget_cut(budget, groups.groups.size(), groups.ungrouped);
  const std::uint64_t total = groups.group_of.size();
  std::vector<GroupOutput> outputs(cut.kept_first);
  std::uint64_t output_bytes = 0;
  for (std::size_t i = 0; i < groups.groups.size(); ++i) {
    const SlotGroup& group = groups.groups[i];
    // The bytes of the pattern "slot[N] = key" without building it: selector, the 3 bytes of " =
    // ", and the key.
    output_bytes += selector.size() + 3 + group.key.size();
    if (i >= cut.kept_first) continue;
    GroupOutput& out = outputs[i];
    out.id = make_id("group_", i);
    out.name = group.key;
    out.pattern = selector + " = " + out.name;
    out.count = group.count;
    out.percentage = percentage(out.count, total);
  }

  std::vector<OutlierOutput> outliers;
  outliers.reserve(cut.kept_second);
  std::vector<std::uint8_t> samples_seen(groups.groups.size(), 0);
  std::uint64_t input_bytes = 0;
  std::uint64_t ungrouped_seen = 0;
  std::size_t position = 0;
  parser.for_each_entry(text, [&](Entry&& entry) {
    input_bytes += entry.content_size();
    // group_of is indexed by entry position, so the parser must cut the same entries in the same
    // order as the analysis that filled it.
    const std::uint32_t g = groups.group_of[position++];
    if (g == SlotGroups::kUngrouped) {
      // Ungrouped entries are numbered in walk order; only the first kept_second become outliers,
      // but all are counted.
      if (ungrouped_seen < cut.kept_second) {
        outliers.push_back(
            {make_id("ungrouped_", ungrouped_seen), entry_text(entry), entry.first_line_number(), reason, 0.0});
      }
      ++ungrouped_seen;
      return;
    }
    const bool kept = g < cut.kept_first;
    // The first kGroupSamples members in walk order are samples; their bytes count even for groups
    // the budget dropped.
    if (samples_seen[g] < kGroupSamples) {
      ++samples_seen[g];
      output_bytes += entry.content_size();
      if (kept) outputs[g].samples.push_back({entry_text(entry), entry.line_numbers(), {}});
    }
    if (!kept) return;
    // Members come in line order: each extends the last range or opens one.
    auto& ranges = outputs[g].line_ranges;
    // Only an entry's first line enters the ranges.
    const std::uint64_t n = entry.first_line_number();
    if (!ranges.empty() && n == ranges.back().second + 1) {
      ranges.back().second = n;
    } else {
      ranges.emplace_back(n, n);
    }
  });

  const AnalysisSummary summary{groups.groups.size(), groups.ungrouped, largest_count(groups.groups)};
  return assemble(*this, "group_by(" + selector + ")", total, input_bytes, output_bytes, summary, cut,
                  std::move(outputs), std::move(outliers));
}

}  // namespace morvane
