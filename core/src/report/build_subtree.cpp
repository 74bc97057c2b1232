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

AnalysisOutput OutputBuilder::build_from_subtree(const SubtreeFinder& finder, std::span<const json::Value> values) && {
  std::uint64_t total = finder.singletons.size();
  for (const SubtreePattern& pattern : finder.patterns) total += pattern.count;

  std::vector<PathPatternOutput> patterns;
  patterns.reserve(finder.patterns.size());
  std::uint64_t report_bytes = 0;
  for (std::size_t i = 0; i < finder.patterns.size(); ++i) {
    const SubtreePattern& found = finder.patterns[i];
    PathPatternOutput pattern;
    pattern.id = make_id("pattern_", i);
    pattern.schema_description = found.signature.description();
    pattern.fields = found.signature.fields;
    pattern.count = found.count;
    pattern.percentage = percentage(found.count, total);
    pattern.paths = found.paths;
    pattern.sample_values = smallest_distinct_samples(found.sample_values);
    report_bytes += pattern.schema_description.size();
    for (const std::string& path : pattern.paths) report_bytes += path.size();
    for (const auto& [key, texts] : pattern.sample_values) {
      for (const std::string& text : texts) report_bytes += text.size();
    }
    patterns.push_back(std::move(pattern));
  }

  // The ratio counts the reasons of all singletons, so they are known before
  // the cut; the indented contents are written only for the singletons kept.
  const std::string reason_prefix = "unique_schema at ";
  for (const auto& [path, object] : finder.singletons) report_bytes += reason_prefix.size() + path.size();
  const std::uint64_t input_bytes = compact_size(values);

  const AnalysisSummary summary{patterns.size(), finder.singletons.size(), largest_count(patterns)};
  std::size_t singletons_kept = finder.singletons.size();
  const std::optional<bool> cut = apply_path_budget(budget, patterns, singletons_kept);

  std::vector<OutlierOutput> singletons;
  singletons.reserve(singletons_kept);
  for (std::size_t j = 0; j < singletons_kept; ++j) {
    const auto& [path, object] = finder.singletons[j];
    singletons.push_back({make_id("singleton_", j), json::to_indented(*object), 0, reason_prefix + path, 0.0});
  }

  return finish_document(*this, "subtree", total, reduction_ratio(report_bytes, input_bytes), summary, cut,
                         {AlgorithmResults::PathGrouped{std::move(patterns), std::move(singletons)}});
}

}  // namespace morvane
