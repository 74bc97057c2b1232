#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "analyses/schema_samples.h"
#include "analyses/subtrees.h"
#include "json/writer.h"
#include "report/budget.h"
#include "report/build.h"

namespace morvane {
namespace {

// The size of the compact JSON text of the array of `values`, the root of a
// call, as large as the input: its elements are measured one at a time, so
// that no text of that size is held.
std::uint64_t compact_size(std::span<const json::Value> values) {
  const std::uint64_t brackets_and_commas = values.empty() ? 2 : 1 + values.size();
  return brackets_and_commas + compact_bytes(values);
}

}  // namespace

// Each item's share of the ratio is added up as the item is written; only
// the patterns and singletons the budget keeps are held.
AnalysisOutput OutputBuilder::build_from_subtree(const SubtreeFinder& finder, std::span<const json::Value> values) && {
  std::uint64_t total = finder.singletons.size();
  for (const SubtreePattern& pattern : finder.patterns) total += pattern.count;
  const BudgetCut cut = path_budget_cut(budget, finder.patterns.size(), finder.singletons.size());

  std::vector<PathPatternOutput> patterns;
  patterns.reserve(cut.kept_first);
  std::uint64_t report_bytes = 0;
  std::uint64_t largest = 0;
  for (std::size_t i = 0; i < finder.patterns.size(); ++i) {
    const SubtreePattern& found = finder.patterns[i];
    largest = std::max<std::uint64_t>(largest, found.count);
    std::string description = found.signature.description();
    TextListMap samples = smallest_distinct_samples(found.sample_values);
    report_bytes += description.size();
    for (const std::string& path : found.paths) report_bytes += path.size();
    for (const auto& [key, texts] : samples) {
      for (const std::string& text : texts) report_bytes += text.size();
    }
    if (i >= cut.kept_first) continue;
    PathPatternOutput pattern;
    pattern.id = make_id("pattern_", i);
    pattern.schema_description = std::move(description);
    pattern.fields = found.signature.fields();
    pattern.count = found.count;
    pattern.percentage = percentage(found.count, total);
    pattern.paths = found.paths;
    pattern.sample_values = std::move(samples);
    patterns.push_back(std::move(pattern));
  }

  // The ratio counts the reasons of all singletons; the indented contents
  // are written only for the singletons kept.
  const std::string reason_prefix = "unique_schema at ";
  for (const SubtreeFinder::Singleton& singleton : finder.singletons) {
    report_bytes += reason_prefix.size() + finder.path_names[singleton.path].size();
  }
  const std::uint64_t input_bytes = compact_size(values);

  const AnalysisSummary summary{finder.patterns.size(), finder.singletons.size(), largest};
  std::vector<OutlierOutput> singletons;
  singletons.reserve(cut.kept_second);
  for (std::size_t j = 0; j < cut.kept_second; ++j) {
    const SubtreeFinder::Singleton& singleton = finder.singletons[j];
    singletons.push_back({make_id("singleton_", j), json::to_indented(*singleton.object), 0,
                          reason_prefix + finder.path_names[singleton.path], 0.0});
  }

  return finish_document(*this, "subtree", total, reduction_ratio(report_bytes, input_bytes), summary, cut.applied,
                         {AlgorithmResults::PathGrouped{std::move(patterns), std::move(singletons)}});
}

}  // namespace morvane
