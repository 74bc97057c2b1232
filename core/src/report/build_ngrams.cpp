/*
 * Builds the outlier-focused document of the n-gram analysis: a baseline describing the normal
 * entries and the lowest-scoring outliers the budget keeps. The detector gives the kept outliers
 * as (entry position, score) pairs. They are ordered by position so one walk of the parser's
 * entries can fill each one in place. The same walk sums the input bytes and the bytes of every
 * entry scoring below the threshold, for the ratio.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analyses/ngram_outliers.h"
#include "base/numbers.h"
#include "input/entry_parser.h"
#include "json/writer.h"
#include "report/budget.h"
#include "report/build.h"

namespace morvane {
namespace {

// N-grams listed as the baseline's common features.
constexpr std::size_t kCommonFeatures = 10;

// "'{}' ({}x)": the n-gram in apostrophes and its count.
std::string feature_label(const std::string& ngram, std::uint64_t count) {
  // The n-gram "abc" with count 5 gives "'abc' (5x)".
  std::string label = "'";
  label.append(ngram);
  label.append("' (");
  json::write_u64(label, count);
  label.append("x)");
  return label;
}

}  // namespace

AnalysisOutput OutputBuilder::build_from_ngrams(const NgramOutlierDetector& detector, std::string_view text,
                                                const EntryParser& parser) && {
  const std::uint64_t total = detector.entry_count();

  // Only the outliers the budget keeps are made; the ratio still counts the
  // text of every outlier.
  const BudgetCut cut = outlier_budget_cut(budget, detector.outlier_count);
  // The output order, and the outlier ids, follow this list's order; only the walk order is by
  // position.
  const std::vector<std::pair<std::uint64_t, double>> lowest = detector.lowest_outliers(cut.kept_first);
  // The kept outliers by entry position, to be filled in one walk of the entries.
  std::vector<std::size_t> by_position(lowest.size());
  for (std::size_t i = 0; i < by_position.size(); ++i) by_position[i] = i;
  // Only the index array is sorted, so lowest and outliers keep their order while the walk matches
  // positions in ascending order.
  std::sort(by_position.begin(), by_position.end(),
            [&](std::size_t a, std::size_t b) { return lowest[a].first < lowest[b].first; });
  std::vector<OutlierOutput> outliers(lowest.size());
  std::uint64_t input_bytes = 0;
  std::uint64_t outlier_bytes = 0;
  std::size_t position = 0;
  std::size_t next = 0;
  parser.for_each_entry(text, [&](Entry&& entry) {
    input_bytes += entry.content_size();
    // Every entry below the threshold counts toward the ratio, whether or not the budget keeps it.
    if (detector.score(position) < detector.threshold) outlier_bytes += entry.content_size();
    // next advances once per match, so each kept position is filled when the walk reaches it.
    if (next < by_position.size() && lowest[by_position[next]].first == position) {
      const std::size_t i = by_position[next++];
      outliers[i] = {make_id("outlier_", i), entry_text(entry), entry.first_line_number(), "rare_ngrams",
                     lowest[i].second};
    }
    ++position;
  });

  BaselineOutput baseline;
  baseline.description = "Most entries share common patterns. ";
  json::write_u64(baseline.description, total);
  baseline.description.append(" entries analyzed.");
  // Saturating, so normal_count is 0 rather than wrapping if outlier_count exceeds total.
  baseline.normal_count = saturating_sub(total, detector.outlier_count);
  baseline.normal_percentage = percentage(baseline.normal_count, total);
  for (const auto& [ngram, count] : detector.get_top_ngrams(kCommonFeatures)) {
    baseline.common_features.push_back(feature_label(ngram, count));
  }
  // The flag is true exactly when given_threshold is empty.
  baseline.threshold =
      ThresholdInfo{detector.threshold, !detector.given_threshold.has_value(), detector.get_score_stats()};

  // The ratio counts the description, every below-threshold entry and the feature labels.
  std::uint64_t output_bytes = baseline.description.size() + outlier_bytes;
  for (const std::string& f : baseline.common_features) output_bytes += f.size();

  // No groups; the third figure is normal_count, not a largest group.
  const AnalysisSummary summary{0, detector.outlier_count, baseline.normal_count};
  return finish_document(*this, "ngram_outlier_detection", total, reduction_ratio(output_bytes, input_bytes), summary,
                         cut.applied, {AlgorithmResults::OutlierFocused{std::move(baseline), std::move(outliers)}});
}

}  // namespace morvane
