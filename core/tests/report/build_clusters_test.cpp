#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/edit_distance_clusters.h"
#include "report/build.h"
#include "testing/line_entries.h"

namespace morvane {
namespace {

using testing::block_entry;
using testing::line_entries;
using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using Numbers = std::vector<std::uint64_t>;

AnalysisOutput build(std::vector<Entry> entries, double threshold, std::optional<std::uint64_t> budget = {}) {
  EditDistanceClusterer clusterer;
  clusterer.threshold = threshold;
  clusterer.process(entries);
  OutputBuilder builder{budget, std::move(entries), std::string("in.log")};
  return std::move(builder).build_from_clusters(clusterer);
}

const AlgorithmResults::Grouped& grouped(const AnalysisOutput& out) {
  return std::get<AlgorithmResults::Grouped>(out.results.layout);
}

// Eight lines: a family of five, a family of two, and one loner.
std::vector<Entry> eight_lines() {
  return line_entries({"[t] ERROR disk full on sda1", "[t] ERROR disk full on sda2", "[t] INFO user alice logged in",
                       "[t] ERROR disk full on sda3", "[t] INFO user bob logged in", "[t] ERROR disk full on sdb1",
                       "kernel panic", "[t] ERROR disk full on sdc9"});
}

TEST(ClusterResults, GroupsSamplesOutliersAndSummary) {
  const AnalysisOutput out = build(eight_lines(), 0.2);
  const auto& r = grouped(out);
  ASSERT_EQ(r.groups.size(), 3u);

  const GroupOutput& big = r.groups[0];
  EXPECT_EQ(big.id, "cluster_0");
  EXPECT_EQ(big.name, "disk full on sda1");
  EXPECT_EQ(big.pattern, "[t] ERROR disk full on sda1");
  EXPECT_EQ(big.count, 5u);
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

  ASSERT_EQ(r.outliers.size(), 1u);
  EXPECT_EQ(r.outliers[0].id, "outlier_0");
  EXPECT_EQ(r.outliers[0].content, "kernel panic");
  EXPECT_EQ(r.outliers[0].line_number, 7u);
  EXPECT_EQ(r.outliers[0].reason, "rare_pattern");
  EXPECT_EQ(r.outliers[0].score, 0.125);

  EXPECT_EQ(out.metadata.algorithm, "edit_distance_clustering");
  EXPECT_EQ(out.metadata.total_entries, 8u);
  EXPECT_EQ(out.metadata.input_file, "in.log");
  EXPECT_FALSE(out.metadata.budget_lines.has_value());
  EXPECT_FALSE(out.metadata.budget_applied.has_value());
  EXPECT_EQ(out.summary.unique_patterns, 3u);
  EXPECT_EQ(out.summary.outliers, 1u);
  EXPECT_EQ(out.summary.largest_cluster, 5u);

  // Pattern, sample contents and 8 per group, over the input bytes.
  std::uint64_t input = 0, output = 0;
  for (const Entry& e : eight_lines()) input += e.content_size();
  for (const GroupOutput& g : r.groups) {
    output += g.pattern.size() + 8;
    for (const SampleEntry& s : g.samples) output += s.content.size();
  }
  EXPECT_EQ(out.metadata.reduction_ratio, static_cast<double>(output) / static_cast<double>(input));
}

TEST(ClusterResults, BlockMembersCoverAllTheirLines) {
  std::vector<Entry> entries;
  entries.push_back(block_entry({"[t] WARN slow", "  at a", "  at b"}, 4));
  entries.push_back(block_entry({"[t] WARN slow", "  at a", "  at c"}, 7));
  const AnalysisOutput out = build(std::move(entries), 0.3);
  const GroupOutput& g = grouped(out).groups.at(0);
  EXPECT_EQ(g.name, "slow");
  EXPECT_EQ(g.pattern, "[t] WARN slow\n  at a\n  at b");
  EXPECT_EQ(g.line_ranges, (Ranges{{4, 9}}));
  EXPECT_EQ(g.samples.at(1).line_numbers, Numbers{7});  // first line only
}

TEST(ClusterResults, LineBudgetCutsAfterTheSummaryIsTaken) {
  // Every line its own cluster: 8 groups and 8 outliers.
  const std::vector<std::string_view> lines = {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff", "gggg", "hhhh"};
  const AnalysisOutput out = build(line_entries(lines), 0.0, 50);
  EXPECT_EQ(grouped(out).groups.size(), 2u);    // (50 - 6) / 15
  EXPECT_EQ(grouped(out).outliers.size(), 1u);  // (50 - 39) / 9
  EXPECT_EQ(out.metadata.budget_applied, true);
  EXPECT_EQ(out.metadata.budget_lines, 50u);
  EXPECT_EQ(out.summary.unique_patterns, 8u);
  EXPECT_EQ(out.summary.outliers, 8u);
  EXPECT_EQ(grouped(out).groups[1].id, "cluster_1");
}

TEST(ClusterResults, NoClusters) {
  EditDistanceClusterer clusterer;
  const AnalysisOutput out = OutputBuilder{}.build_from_clusters(clusterer);
  EXPECT_TRUE(grouped(out).groups.empty());
  EXPECT_EQ(out.summary.largest_cluster, 0u);
  EXPECT_EQ(out.metadata.reduction_ratio, 0.0);
}

}  // namespace
}  // namespace morvane
