#include "report/grouped.h"

#include <utility>

#include "report/budget.h"

namespace morvane {

double calculate_reduction_ratio(const std::vector<Entry>& entries, const std::vector<GroupOutput>& groups) {
  if (entries.empty()) return 0.0;
  std::uint64_t input = 0;
  for (const Entry& e : entries) input += e.content_size();
  if (input == 0) return 0.0;
  std::uint64_t output = 0;
  for (const GroupOutput& g : groups) {
    output += g.pattern.size() + 8;
    for (const SampleEntry& s : g.samples) output += s.content.size();
  }
  return static_cast<double>(output) / static_cast<double>(input);
}

AnalysisOutput finish_grouped(OutputBuilder& builder, std::string algorithm, std::uint64_t total,
                              double reduction_ratio, std::uint64_t largest, std::vector<GroupOutput> groups,
                              std::vector<OutlierOutput> outliers) {
  AnalysisOutput output;
  output.metadata.reduction_ratio = reduction_ratio;
  output.summary.unique_patterns = groups.size();
  output.summary.outliers = outliers.size();
  output.summary.largest_cluster = largest;
  output.metadata.budget_applied = apply_grouped_budget(builder.budget, groups, outliers);
  output.metadata.input_file = builder.input_file;
  output.metadata.total_entries = total;
  output.metadata.algorithm = std::move(algorithm);
  output.metadata.budget_lines = builder.budget;
  output.results.layout = AlgorithmResults::Grouped{std::move(groups), std::move(outliers)};
  std::vector<Entry>().swap(builder.entries);
  return output;
}

}  // namespace morvane
