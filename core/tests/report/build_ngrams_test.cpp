#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analyses/ngram_outliers.h"
#include "report/build.h"
#include "testing/line_entries.h"

namespace morvane {
namespace {

using testing::line_entries;

AnalysisOutput build(const std::vector<std::string_view>& lines, double threshold,
                     std::optional<std::uint64_t> budget = {}) {
  std::vector<Entry> entries = line_entries(lines);
  NgramOutlierDetector detector(2, threshold);
  detector.process(entries);
  OutputBuilder builder{budget, std::move(entries), std::nullopt};
  return std::move(builder).build_from_ngrams(detector);
}

const AlgorithmResults::OutlierFocused& focused(const AnalysisOutput& out) {
  return std::get<AlgorithmResults::OutlierFocused>(out.results.layout);
}

TEST(NgramResults, TheWorkedExample) {
  const AnalysisOutput out = build({"a b", "a b", "c d"}, 0.0);
  const auto& r = focused(out);
  ASSERT_EQ(r.outliers.size(), 1u);
  const OutlierOutput& o = r.outliers[0];
  EXPECT_EQ(o.id, "outlier_0");
  EXPECT_EQ(o.content, "c d");
  EXPECT_EQ(o.line_number, 3u);
  EXPECT_EQ(o.reason, "rare_ngrams");
  EXPECT_EQ(o.score, 0.3333333333333333);

  const BaselineOutput& b = r.baseline;
  EXPECT_EQ(b.description, "Most entries share common patterns. 3 entries analyzed.");
  EXPECT_EQ(b.normal_count, 2u);
  EXPECT_EQ(b.normal_percentage, 66.66666666666666);
  EXPECT_EQ(b.common_features, (std::vector<std::string>{"'a b' (2x)", "'c d' (1x)"}));
  ASSERT_TRUE(b.threshold.has_value());
  EXPECT_EQ(b.threshold->value, 0.33336666666666664);
  EXPECT_TRUE(b.threshold->auto_detected);
  ASSERT_TRUE(b.threshold->score_stats.has_value());
  EXPECT_EQ(b.threshold->score_stats->min, 0.3333333333333333);
  EXPECT_EQ(b.threshold->score_stats->max, 0.6666666666666666);
  EXPECT_EQ(b.threshold->score_stats->mean, 0.5555555555555555);
  EXPECT_EQ(b.threshold->score_stats->median, 0.6666666666666666);

  EXPECT_EQ(out.metadata.algorithm, "ngram_outlier_detection");
  EXPECT_EQ(out.metadata.total_entries, 3u);
  EXPECT_EQ(out.metadata.reduction_ratio, 8.666666666666666);  // (55 + 10 + 10 + 3) / 9
  EXPECT_FALSE(out.metadata.budget_applied.has_value());
  EXPECT_EQ(out.summary.unique_patterns, 0u);
  EXPECT_EQ(out.summary.outliers, 1u);
  EXPECT_EQ(out.summary.largest_cluster, 2u);
}

TEST(NgramResults, LineBudgetOfNineLinesPerOutlierAfterTwentyFour) {
  const AnalysisOutput kept = build({"a b", "a b", "c d"}, 0.0, 33);
  EXPECT_EQ(focused(kept).outliers.size(), 1u);
  EXPECT_EQ(kept.metadata.budget_applied, false);
  EXPECT_EQ(kept.metadata.budget_lines, 33u);

  const AnalysisOutput cut = build({"a b", "a b", "c d"}, 0.0, 32);
  EXPECT_TRUE(focused(cut).outliers.empty());
  EXPECT_EQ(cut.metadata.budget_applied, true);
  EXPECT_EQ(cut.summary.outliers, 1u);
  EXPECT_EQ(cut.metadata.reduction_ratio, 8.666666666666666);                     // still counts the cut outlier
  EXPECT_EQ(build({"a b", "a b", "c d"}, 0.0, 5).metadata.budget_applied, true);  // below 24
}

TEST(NgramResults, GivenThresholds) {
  const AnalysisOutput none = build({"a b", "a b", "c d"}, 1e-9);
  EXPECT_TRUE(focused(none).outliers.empty());
  EXPECT_EQ(focused(none).baseline.normal_count, 3u);
  EXPECT_EQ(focused(none).baseline.normal_percentage, 100.0);
  EXPECT_FALSE(focused(none).baseline.threshold->auto_detected);

  const AnalysisOutput nan = build({"a b", "a b", "c d"}, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(focused(nan).outliers.empty());
  EXPECT_TRUE(std::isnan(focused(nan).baseline.threshold->value));
  EXPECT_FALSE(focused(nan).baseline.threshold->auto_detected);
}

TEST(NgramResults, EqualScoresMakeEveryEntryAnOutlierInEntryOrder) {
  const AnalysisOutput out = build({"x y", "x y", "x y"}, 0.0);
  const auto& r = focused(out);
  ASSERT_EQ(r.outliers.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.outliers[i].id, "outlier_" + std::to_string(i));
    EXPECT_EQ(r.outliers[i].line_number, i + 1);
  }
  EXPECT_EQ(r.baseline.normal_count, 0u);
  EXPECT_EQ(r.baseline.normal_percentage, 0.0);
  EXPECT_EQ(out.summary.largest_cluster, 0u);
}

TEST(NgramResults, PositionsOutsideTheEntryListAreSkipped) {
  // The detector saw a third entry that the builder does not hold; its
  // position 2 has the lowest score and would come first.
  const std::vector<Entry> seen = line_entries({"a b", "a b", "c d"});
  NgramOutlierDetector detector(2, 0.7);
  detector.process(seen);
  OutputBuilder builder{std::nullopt, line_entries({"a b", "a b"}), std::nullopt};
  const AnalysisOutput out = std::move(builder).build_from_ngrams(detector);
  const auto& r = focused(out);
  ASSERT_EQ(r.outliers.size(), 2u);
  EXPECT_EQ(r.outliers[0].id, "outlier_0");
  EXPECT_EQ(r.outliers[0].content, "a b");
  EXPECT_EQ(r.outliers[0].score, 0.6666666666666666);
  EXPECT_EQ(r.outliers[1].id, "outlier_1");
  EXPECT_EQ(out.summary.outliers, 2u);
}

}  // namespace
}  // namespace morvane
