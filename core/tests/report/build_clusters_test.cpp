/*
 * Runs the edit-distance clusterer over small logs and checks how the report builder turns its
 * clusters into the grouped layout. It covers group ids, names, patterns, samples and merged line
 * ranges, single-member clusters repeated as outliers, metadata, the summary and the reduction
 * ratio. A helper wires a clusterer with a given threshold and parser into a builder that carries
 * an optional line budget and the file name "in.log". Line mode is the default parser, and one
 * test switches to block mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/edit_distance_clusters.h"
#include "input/entry_parser.h"
#include "report/build.h"

namespace morvane {
namespace {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using Numbers = std::vector<std::uint64_t>;

const EntryParser kLines{ParseMode::Line};

// The clusterer must process the text before the builder reads it, and the same text and parser go
// to both, so cluster members line up with their entries and line numbers.
AnalysisOutput build(std::string_view text, double threshold, std::optional<std::uint64_t> budget = {},
                     const EntryParser& parser = kLines) {
  EditDistanceClusterer clusterer;
  clusterer.threshold = threshold;
  clusterer.process(text, parser);
  OutputBuilder builder{budget, std::string("in.log")};
  return std::move(builder).build_from_clusters(clusterer, text, parser);
}

// std::get throws if the result holds another layout, which fails the test instead of reading the
// wrong alternative.
const AlgorithmResults::Grouped& grouped(const AnalysisOutput& out) {
  return std::get<AlgorithmResults::Grouped>(out.results.layout);
}

// Eight lines: a family of five, a family of two, and one loner.
constexpr std::string_view kEightLines =
    "[t] ERROR disk full on sda1\n[t] ERROR disk full on sda2\n[t] INFO user alice logged in\n"
    "[t] ERROR disk full on sda3\n[t] INFO user bob logged in\n[t] ERROR disk full on sdb1\n"
    "kernel panic\n[t] ERROR disk full on sdc9\n";

TEST(ClusterResults, GroupsSamplesOutliersAndSummary) {
  const AnalysisOutput out = build(kEightLines, 0.2);
  const auto& r = grouped(out);
  ASSERT_EQ(r.groups.size(), 3u);

  const GroupOutput& big = r.groups[0];
  EXPECT_EQ(big.id, "cluster_0");
  EXPECT_EQ(big.name, "disk full on sda1");
  EXPECT_EQ(big.pattern, "[t] ERROR disk full on sda1");
  EXPECT_EQ(big.count, 5u);
  // 5 of 8 entries gives 62.5.
  EXPECT_EQ(big.percentage, 62.5);
  ASSERT_EQ(big.samples.size(), 3u);  // the first three members, leader first
  EXPECT_EQ(big.samples[1].content, "[t] ERROR disk full on sda2");
  EXPECT_EQ(big.samples[2].line_numbers, Numbers{4});
  EXPECT_TRUE(big.samples[2].variable_values.empty());
  EXPECT_EQ(big.line_ranges, (Ranges{{1, 2}, {4, 4}, {6, 6}, {8, 8}}));

  EXPECT_EQ(r.groups[1].id, "cluster_1");
  EXPECT_EQ(r.groups[1].samples.size(), 2u);
  EXPECT_EQ(r.groups[2].name, "kernel panic");
  EXPECT_EQ(r.groups[2].samples.size(), 1u);

  // "kernel panic" is its own cluster of one and appears again here as an outlier, with a score of
  // 0.125, which is 1 / 8 here.
  ASSERT_EQ(r.outliers.size(), 1u);
  EXPECT_EQ(r.outliers[0].id, "outlier_0");
  EXPECT_EQ(r.outliers[0].content, "kernel panic");
  EXPECT_EQ(r.outliers[0].line_number, 7u);
  EXPECT_EQ(r.outliers[0].reason, "rare_pattern");
  EXPECT_EQ(r.outliers[0].score, 0.125);

  EXPECT_EQ(out.metadata.algorithm, "edit_distance_clustering");
  EXPECT_EQ(out.metadata.total_entries, 8u);
  EXPECT_EQ(out.metadata.input_file, "in.log");
  // With no budget given, both budget fields stay empty.
  EXPECT_FALSE(out.metadata.budget_lines.has_value());
  EXPECT_FALSE(out.metadata.budget_applied.has_value());
  EXPECT_EQ(out.summary.unique_patterns, 3u);
  EXPECT_EQ(out.summary.outliers, 1u);
  EXPECT_EQ(out.summary.largest_cluster, 5u);

  // Pattern, sample contents and 8 per group, over the input bytes.
  std::uint64_t input = kEightLines.size() - 8, output = 0;  // no line breaks
  // Each group adds its pattern bytes, 8 more, and every sample's content; the outlier's content
  // is not counted.
  for (const GroupOutput& g : r.groups) {
    output += g.pattern.size() + 8;
    for (const SampleEntry& s : g.samples) output += s.content.size();
  }
  EXPECT_EQ(out.metadata.reduction_ratio, static_cast<double>(output) / static_cast<double>(input));
}

TEST(ClusterResults, BlockMembersCoverAllTheirLines) {
  // value() unwraps the parser result. The pattern starts a block at each line beginning with
  // "[t]", so the three leading lines fall before the first block.
  const EntryParser blocks = EntryParser(ParseMode::Block).with_entry_pattern("^\\[t\\]").value();
  const AnalysisOutput out =
      build("x\ny\nz\n[t] WARN slow\n  at a\n  at b\n[t] WARN slow\n  at a\n  at c\n", 0.3, {}, blocks);
  ASSERT_EQ(grouped(out).groups.size(), 2u);
  const GroupOutput& g = grouped(out).groups.at(0);
  EXPECT_EQ(g.name, "slow");
  EXPECT_EQ(g.pattern, "[t] WARN slow\n  at a\n  at b");
  // Ranges cover every line of each member block, 4 to 6 and 7 to 9, merged into one, while a
  // sample lists only its block's first line.
  EXPECT_EQ(g.line_ranges, (Ranges{{4, 9}}));
  EXPECT_EQ(g.samples.at(1).line_numbers, Numbers{7});  // first line only
}

TEST(ClusterResults, LineBudgetCutsAfterTheSummaryIsTaken) {
  // Every line its own cluster: 8 groups and 8 outliers.
  const AnalysisOutput out = build("aaaa\nbbbb\ncccc\ndddd\neeee\nffff\ngggg\nhhhh\n", 0.0, 50);
  // These counts match the grouped cut's case for budget 50 in the budget tests.
  EXPECT_EQ(grouped(out).groups.size(), 2u);    // (50 - 6) / 15
  EXPECT_EQ(grouped(out).outliers.size(), 1u);  // (50 - 39) / 9
  EXPECT_EQ(out.metadata.budget_applied, true);
  EXPECT_EQ(out.metadata.budget_lines, 50u);
  // The summary keeps the uncut totals of 8 and 8, and kept groups keep their ids and cluster
  // order, so the first clusters are the ones kept.
  EXPECT_EQ(out.summary.unique_patterns, 8u);
  EXPECT_EQ(out.summary.outliers, 8u);
  EXPECT_EQ(grouped(out).groups[1].id, "cluster_1");
  EXPECT_EQ(grouped(out).groups[1].pattern, "bbbb");
  EXPECT_EQ(grouped(out).outliers[0].content, "aaaa");
}

TEST(ClusterResults, NoClusters) {
  // Empty input gives no entries, and with zero input bytes the ratio is reported as 0.
  const AnalysisOutput out = build("", 0.3);
  EXPECT_TRUE(grouped(out).groups.empty());
  EXPECT_EQ(out.summary.largest_cluster, 0u);
  EXPECT_EQ(out.metadata.reduction_ratio, 0.0);
}

}  // namespace
}  // namespace morvane
