#include <algorithm>
#include <string>
#include <utility>

#include "analyses/templates.h"
#include "report/build.h"
#include "report/grouped.h"

namespace morvane {
namespace {

// Values shown per template variable in a sample.
constexpr std::size_t kSampleValues = 5;
// Line numbers shown per sample: those of the group's first members.
constexpr std::size_t kSampleLineNumbers = 3;

GroupOutput group_output(const TemplateGroup& group, std::size_t position, const std::vector<Entry>& entries) {
  GroupOutput out;
  out.id = make_id("group_", position);
  out.name = group.derive_name();
  out.pattern = group.template_.pattern;
  out.count = group.entry_indices.size();
  out.percentage = percentage(out.count, entries.size());
  if (!group.entry_indices.empty() && group.entry_indices.front() < entries.size()) {
    SampleEntry sample;
    sample.content = entries[group.entry_indices.front()].content();
    const std::size_t shown = std::min(group.entry_indices.size(), kSampleLineNumbers);
    sample.line_numbers = first_line_numbers(
        entries, std::vector<std::size_t>(group.entry_indices.begin(), group.entry_indices.begin() + shown));
    const std::size_t members = std::min(group.entry_indices.size(), kSampleValues);
    sample.variable_values.reserve(group.variable_count());
    for (std::size_t k = 0; k < group.variable_count(); ++k) {
      std::vector<std::string> first;
      for (std::size_t m = 0; m < members; ++m) first.emplace_back(group.variable_value(k, m));
      sample.variable_values.emplace_back(make_id("var_", k), std::move(first));
    }
    out.samples.push_back(std::move(sample));
  }
  out.line_ranges = line_ranges(entries, group.entry_indices);
  return out;
}

}  // namespace

AnalysisOutput OutputBuilder::build_from_templates(const TemplateExtractor& extractor) && {
  const std::uint64_t total = entries.size();
  const std::vector<const TemplateGroup*> ranked = extractor.get_groups();

  std::vector<GroupOutput> groups;
  groups.reserve(ranked.size());
  for (std::size_t i = 0; i < ranked.size(); ++i) groups.push_back(group_output(*ranked[i], i, entries));

  std::vector<OutlierOutput> outliers = rare_pattern_outliers(
      entries, ranked, [](const TemplateGroup* g) -> const std::vector<std::uint32_t>& { return g->entry_indices; });

  const double ratio = calculate_reduction_ratio(entries, groups);
  const std::uint64_t largest = ranked.empty() ? 0 : ranked.front()->entry_indices.size();
  return finish_grouped(*this, "template_extraction", total, ratio, largest, std::move(groups), std::move(outliers));
}

}  // namespace morvane
