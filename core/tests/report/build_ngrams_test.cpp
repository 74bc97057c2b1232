/*
 * Runs the n-gram outlier detector over short line texts and checks the outlier-focused layout the
 * builder makes from it. It covers outliers with scores and ids, and a baseline with normal
 * counts, common n-gram features, and the threshold with score statistics. It also checks
 * metadata, the summary and the line budget. A threshold of 0.0 lets the detector pick one, marked
 * auto_detected; any other value is used as given. Lower scores are rarer, and an entry is an
 * outlier when its score is under the threshold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analyses/ngram_outliers.h"
#include "input/entry_parser.h"
#include "report/build.h"

namespace morvane {
namespace {

AnalysisOutput build(std::string_view text, double threshold, std::optional<std::uint64_t> budget = {}) {
  const EntryParser parser(ParseMode::Line);
  NgramOutlierDetector detector(2, threshold);
  detector.process(text, parser);
  OutputBuilder builder{budget, std::nullopt};
  return std::move(builder).build_from_ngrams(detector, text, parser);
}

constexpr std::string_view kWorked = "a b\na b\nc d";

const AlgorithmResults::OutlierFocused& focused(const AnalysisOutput& out) {
  return std::get<AlgorithmResults::OutlierFocused>(out.results.layout);
}

TEST(NgramResults, TheWorkedExample) {
  const AnalysisOutput out = build(kWorked, 0.0);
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
  // The detected threshold sits just above the lowest score, 1/3, so the entry scoring exactly
  // that falls below it.
  EXPECT_EQ(b.threshold->value, 0.33336666666666664);
  EXPECT_TRUE(b.threshold->auto_detected);
  ASSERT_TRUE(b.threshold->score_stats.has_value());
  EXPECT_EQ(b.threshold->score_stats->min, 0.3333333333333333);
  EXPECT_EQ(b.threshold->score_stats->max, 0.6666666666666666);
  // The mean of 1/3, 2/3 and 2/3 is 5/9; the median is the middle score, 2/3.
  EXPECT_EQ(b.threshold->score_stats->mean, 0.5555555555555555);
  EXPECT_EQ(b.threshold->score_stats->median, 0.6666666666666666);

  EXPECT_EQ(out.metadata.algorithm, "ngram_outlier_detection");
  EXPECT_EQ(out.metadata.total_entries, 3u);
  // The 55 is the baseline description, each 10 is a feature string, and 3 is the outlier content,
  // over the 9 input bytes without line breaks.
  EXPECT_EQ(out.metadata.reduction_ratio, 8.666666666666666);  // (55 + 10 + 10 + 3) / 9
  EXPECT_FALSE(out.metadata.budget_applied.has_value());
  // This layout has no patterns, and largest_cluster reports the normal count.
  EXPECT_EQ(out.summary.unique_patterns, 0u);
  EXPECT_EQ(out.summary.outliers, 1u);
  EXPECT_EQ(out.summary.largest_cluster, 2u);
}

TEST(NgramResults, LineBudgetOfNineLinesPerOutlierAfterTwentyFour) {
  // Outliers cost 9 lines after a fixed 24, so 33 fits the one outlier and 32 does not.
  const AnalysisOutput kept = build(kWorked, 0.0, 33);
  EXPECT_EQ(focused(kept).outliers.size(), 1u);
  EXPECT_EQ(kept.metadata.budget_applied, false);
  EXPECT_EQ(kept.metadata.budget_lines, 33u);

  const AnalysisOutput cut = build(kWorked, 0.0, 32);
  EXPECT_TRUE(focused(cut).outliers.empty());
  EXPECT_EQ(cut.metadata.budget_applied, true);
  EXPECT_EQ(cut.summary.outliers, 1u);
  EXPECT_EQ(cut.metadata.reduction_ratio, 8.666666666666666);       // still counts the cut outlier
  EXPECT_EQ(build(kWorked, 0.0, 5).metadata.budget_applied, true);  // below 24
}

TEST(NgramResults, GivenThresholds) {
  // A given threshold of 1e-9 is below every score, so nothing is an outlier and all three entries
  // are normal.
  const AnalysisOutput none = build(kWorked, 1e-9);
  EXPECT_TRUE(focused(none).outliers.empty());
  EXPECT_EQ(focused(none).baseline.normal_count, 3u);
  EXPECT_EQ(focused(none).baseline.normal_percentage, 100.0);
  EXPECT_FALSE(focused(none).baseline.threshold->auto_detected);

  // NaN compares false with every score, so no entry is an outlier, and the threshold value stays
  // NaN.
  const AnalysisOutput nan = build(kWorked, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(focused(nan).outliers.empty());
  EXPECT_TRUE(std::isnan(focused(nan).baseline.threshold->value));
  EXPECT_FALSE(focused(nan).baseline.threshold->auto_detected);
}

TEST(NgramResults, EqualScoresMakeEveryEntryAnOutlierInEntryOrder) {
  // All three lines score the same, so the detected threshold just above that score makes every
  // entry an outlier and leaves none normal.
  const AnalysisOutput out = build("x y\nx y\nx y", 0.0);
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

// The budget keeps the lowest outliers, lowest first, filled in from one
// walk of the entries in their own order.
TEST(NgramResults, BudgetKeepsTheLowestOutliersInScoreOrder) {
  // Scores: the rare lines 1/7 each, the "a b" lines 4/7; a given threshold
  // of 0.5 makes the three rare lines outliers.
  const std::string_view text = "a b\ng h\na b\ne f\na b\nc d\na b";
  const AnalysisOutput out = build(text, 0.5, 24 + 2 * 9);
  const auto& r = focused(out);
  ASSERT_EQ(r.outliers.size(), 2u);
  EXPECT_EQ(r.outliers[0].id, "outlier_0");
  EXPECT_EQ(r.outliers[0].content, "g h");
  EXPECT_EQ(r.outliers[0].line_number, 2u);
  EXPECT_EQ(r.outliers[1].id, "outlier_1");
  EXPECT_EQ(r.outliers[1].content, "e f");
  EXPECT_EQ(out.summary.outliers, 3u);
  EXPECT_EQ(out.metadata.budget_applied, true);
  // The ratio is the same with and without the cut.
  EXPECT_EQ(build(text, 0.5).metadata.reduction_ratio, out.metadata.reduction_ratio);
}

}  // namespace
}  // namespace morvane
