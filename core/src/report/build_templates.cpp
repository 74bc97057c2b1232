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

static_assert(kSampleValues <= TemplateGroup::kKeptMembers && kSampleLineNumbers <= TemplateGroup::kKeptMembers);

GroupOutput group_output(TemplateGroup& group, std::size_t position, std::uint64_t total) {
  GroupOutput out;
  out.id = make_id("group_", position);
  out.name = group.derive_name();
  out.pattern = group.template_.pattern;
  out.count = group.count;
  out.percentage = percentage(out.count, total);
  const std::vector<Entry>& members = group.first_members;
  if (!members.empty()) {
    SampleEntry sample;
    sample.content = members.front().content();
    sample.line_numbers.reserve(std::min(members.size(), kSampleLineNumbers));
    for (std::size_t m = 0; m < members.size() && m < kSampleLineNumbers; ++m) {
      sample.line_numbers.push_back(members[m].first_line_number());
    }
    const std::size_t shown = std::min(members.size(), kSampleValues);
    sample.variable_values.reserve(group.variable_count());
    for (std::size_t k = 0; k < group.variable_count(); ++k) {
      std::vector<std::string> first;
      first.reserve(shown);
      for (std::size_t m = 0; m < shown; ++m) first.emplace_back(group.variable_value(k, m));
      sample.variable_values.emplace_back(make_id("var_", k), std::move(first));
    }
    out.samples.push_back(std::move(sample));
  }
  out.line_ranges = std::move(group.line_ranges);
  return out;
}

}  // namespace

AnalysisOutput OutputBuilder::build_from_templates(TemplateExtractor&& extractor) && {
  const std::uint64_t total = extractor.entry_count();
  const std::uint64_t input_bytes = extractor.content_bytes();
  std::vector<TemplateGroup> ranked = std::move(extractor).ranked_groups();

  std::vector<GroupOutput> groups;
  groups.reserve(ranked.size());
  for (std::size_t i = 0; i < ranked.size(); ++i) groups.push_back(group_output(ranked[i], i, total));

  std::vector<OutlierOutput> outliers = rare_pattern_outliers(
      ranked, total, [](const TemplateGroup& g) { return g.count == 1 ? &g.first_members.front() : nullptr; });

  const double ratio = calculate_reduction_ratio(input_bytes, groups);
  const std::uint64_t largest = ranked.empty() ? 0 : ranked.front().count;
  return finish_grouped(*this, "template_extraction", total, ratio, largest, std::move(groups), std::move(outliers));
}

}  // namespace morvane
