#include <string>
#include <utility>

#include "analyses/ngram_outliers.h"
#include "base/numbers.h"
#include "json/writer.h"
#include "report/budget.h"
#include "report/build.h"

namespace morvane {
namespace {

// N-grams listed as the baseline's common features.
constexpr std::size_t kCommonFeatures = 10;

// "'{}' ({}x)": the n-gram in apostrophes and its count.
std::string feature_label(const std::string& ngram, std::uint64_t count) {
  std::string label = "'";
  label.append(ngram);
  label.append("' (");
  json::write_u64(label, count);
  label.append("x)");
  return label;
}

}  // namespace

AnalysisOutput OutputBuilder::build_from_ngrams(const NgramOutlierDetector& detector) && {
  const std::uint64_t total = entries.size();

  std::vector<OutlierOutput> outliers;
  for (const auto& [position, score] : detector.scores) {
    // A position outside the entry list gives no outlier and takes no number.
    if (!(score < detector.threshold) || position >= entries.size()) continue;
    const Entry& entry = entries[position];
    outliers.push_back(
        {make_id("outlier_", outliers.size()), entry.content(), entry.first_line_number(), "rare_ngrams", score});
  }

  BaselineOutput baseline;
  baseline.description = "Most entries share common patterns. ";
  json::write_u64(baseline.description, total);
  baseline.description.append(" entries analyzed.");
  baseline.normal_count = saturating_sub(total, outliers.size());
  baseline.normal_percentage = percentage(baseline.normal_count, total);
  for (const auto& [ngram, count] : detector.get_top_ngrams(kCommonFeatures)) {
    baseline.common_features.push_back(feature_label(ngram, count));
  }
  baseline.threshold =
      ThresholdInfo{detector.threshold, !detector.given_threshold.has_value(), detector.get_score_stats()};

  std::uint64_t input_bytes = 0;
  for (const Entry& e : entries) input_bytes += e.content_size();
  std::uint64_t output_bytes = baseline.description.size();
  for (const std::string& f : baseline.common_features) output_bytes += f.size();
  for (const OutlierOutput& o : outliers) output_bytes += o.content.size();

  const AnalysisSummary summary{0, outliers.size(), baseline.normal_count};
  const std::optional<bool> cut = apply_outlier_budget(budget, outliers);
  return finish_document(*this, "ngram_outlier_detection", total, reduction_ratio(output_bytes, input_bytes), summary,
                         cut, {AlgorithmResults::OutlierFocused{std::move(baseline), std::move(outliers)}});
}

}  // namespace morvane
