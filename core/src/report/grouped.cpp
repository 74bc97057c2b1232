/*
 * Measures the grouped builds' input and output bytes for the reduction ratio and finishes their
 * document.
 */
#include "report/grouped.h"

#include <utility>

#include "report/budget.h"

namespace morvane {

std::uint64_t content_bytes(const std::vector<Entry>& entries) {
  std::uint64_t bytes = 0;
  for (const Entry& e : entries) bytes += e.content_size();
  return bytes;
}

double calculate_reduction_ratio(std::uint64_t input_bytes, const std::vector<GroupOutput>& groups) {
  // With no input bytes the ratio is 0.0, which also keeps the division below from dividing by
  // zero.
  if (input_bytes == 0) return 0.0;
  std::uint64_t output = 0;
  for (const GroupOutput& g : groups) {
    std::uint64_t sample_bytes = 0;
    for (const SampleEntry& s : g.samples) sample_bytes += s.content.size();
    // One group with a 20-byte pattern and samples of 30 and 40 bytes adds 20 + 70 + 8 = 98; over
    // 490 input bytes that alone gives 0.2, and a ratio above 1 results whenever the groups' text
    // outweighs the input.
    output += group_output_bytes(g.pattern.size(), sample_bytes);
  }
  return static_cast<double>(output) / static_cast<double>(input_bytes);
}

AnalysisOutput finish_grouped(OutputBuilder& builder, std::string algorithm, std::uint64_t total,
                              double reduction_ratio, std::uint64_t largest, std::vector<GroupOutput> groups,
                              std::vector<OutlierOutput> outliers) {
  // The summary is taken before the budget cut, so its counts are those of every group and outlier
  // built, not only the ones kept.
  const AnalysisSummary summary{groups.size(), outliers.size(), largest};
  const std::optional<bool> cut = apply_grouped_budget(builder.budget, groups, outliers);
  return finish_document(builder, std::move(algorithm), total, reduction_ratio, summary, cut,
                         {AlgorithmResults::Grouped{std::move(groups), std::move(outliers)}});
}

}  // namespace morvane
