#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/value.h"
#include "report/build.h"
#include "testing/line_entries.h"

namespace morvane {
namespace {

using testing::block_entry;
using testing::line_entries;
using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using Numbers = std::vector<std::uint64_t>;

const AlgorithmResults::Grouped& grouped(const AnalysisOutput& out) {
  return std::get<AlgorithmResults::Grouped>(out.results.layout);
}

json::Value object(std::vector<std::pair<std::string, json::Value>> members) {
  json::Object o;
  for (auto& [k, v] : members) json::set_member(o, k, std::move(v));
  return o;
}

TEST(ValueGroupResults, GroupByLevel) {
  const std::vector<json::Value> values = {
      object({{"level", "error"}, {"b", std::uint64_t{1}}, {"a", std::uint64_t{2}}}),
      object({{"level", "error"}}),
      object({{"level", "info"}}),
      object({{"msg", "x"}}),
  };
  const KeyedGroups groups = {{"error", {0, 1}}, {"info", {2}}};
  const AnalysisOutput out = OutputBuilder{}.build_from_value_groups("level", groups, {3}, values);
  const auto& r = grouped(out);
  ASSERT_EQ(r.groups.size(), 2u);
  EXPECT_EQ(r.groups[0].id, "group_0");
  EXPECT_EQ(r.groups[0].name, "error");
  EXPECT_EQ(r.groups[0].pattern, ".level = error");
  EXPECT_EQ(r.groups[0].count, 2u);
  EXPECT_EQ(r.groups[0].percentage, 50.0);
  ASSERT_EQ(r.groups[0].samples.size(), 2u);
  EXPECT_EQ(r.groups[0].samples[0].content, R"({"a":2,"b":1,"level":"error"})");
  EXPECT_TRUE(r.groups[0].samples[0].line_numbers.empty());
  EXPECT_TRUE(r.groups[0].samples[0].variable_values.empty());
  EXPECT_TRUE(r.groups[0].line_ranges.empty());
  EXPECT_EQ(r.groups[1].percentage, 25.0);

  ASSERT_EQ(r.outliers.size(), 1u);
  EXPECT_EQ(r.outliers[0].id, "ungrouped_0");
  EXPECT_EQ(r.outliers[0].content, R"({"msg":"x"})");
  EXPECT_EQ(r.outliers[0].line_number, 4u);
  EXPECT_EQ(r.outliers[0].reason, "missing field 'level'");
  EXPECT_EQ(r.outliers[0].score, 0.0);

  EXPECT_EQ(out.metadata.algorithm, "group_by(.level)");
  EXPECT_EQ(out.metadata.total_entries, 4u);
  EXPECT_EQ(out.summary.unique_patterns, 2u);
  EXPECT_EQ(out.summary.outliers, 1u);
  EXPECT_EQ(out.summary.largest_cluster, 2u);
  // Patterns and samples over all values' compact bytes, no constant per group.
  const double input = 29 + 17 + 16 + 11;
  const double output = (14 + 29 + 17) + (13 + 16);
  EXPECT_EQ(out.metadata.reduction_ratio, output / input);
}

TEST(ValueGroupResults, ThreeSamplesAndPositionsOutsideTheList) {
  std::vector<json::Value> values(10, object({{"k", "v"}}));
  const KeyedGroups groups = {{"v", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, {"w", {42, 9}}};
  const AnalysisOutput out = OutputBuilder{}.build_from_value_groups("k", groups, {99, 5}, values);
  const auto& r = grouped(out);
  EXPECT_EQ(r.groups[0].samples.size(), 3u);
  EXPECT_EQ(r.groups[1].samples.size(), 1u);  // 42 gives none
  ASSERT_EQ(r.outliers.size(), 1u);
  EXPECT_EQ(r.outliers[0].id, "ungrouped_1");  // 99 used up place 0
  EXPECT_EQ(r.outliers[0].line_number, 6u);
}

TEST(ValueGroupResults, BudgetOfTwentyOneLines) {
  const std::vector<json::Value> values(5, object({{"k", "v"}}));
  const KeyedGroups groups = {{"a", {0}}, {"b", {1}}, {"c", {2}}};
  const AnalysisOutput out = OutputBuilder{21, {}, std::nullopt}.build_from_value_groups("k", groups, {3, 4}, values);
  EXPECT_EQ(grouped(out).groups.size(), 1u);
  EXPECT_TRUE(grouped(out).outliers.empty());
  EXPECT_EQ(out.metadata.budget_applied, true);
  EXPECT_EQ(out.summary.unique_patterns, 3u);
  EXPECT_EQ(out.summary.outliers, 2u);
}

TEST(SlotGroupResults, GroupBySlotOne) {
  const std::vector<Entry> entries = line_entries({"a ERROR x", "b ERROR y", "c INFO z", "d ERROR w", "lonely"});
  const KeyedGroups groups = {{"ERROR", {0, 1, 3}}, {"INFO", {2}}};
  const AnalysisOutput out =
      OutputBuilder{std::nullopt, entries, std::string("f")}.build_from_entry_slot_groups(1, groups, {4}, entries);
  const auto& r = grouped(out);
  ASSERT_EQ(r.groups.size(), 2u);
  EXPECT_EQ(r.groups[0].name, "ERROR");
  EXPECT_EQ(r.groups[0].pattern, "slot[1] = ERROR");
  EXPECT_EQ(r.groups[0].percentage, 60.0);
  EXPECT_EQ(r.groups[0].line_ranges, (Ranges{{1, 2}, {4, 4}}));
  ASSERT_EQ(r.groups[0].samples.size(), 3u);
  EXPECT_EQ(r.groups[0].samples[2].content, "d ERROR w");
  EXPECT_EQ(r.groups[0].samples[2].line_numbers, Numbers{4});
  ASSERT_EQ(r.outliers.size(), 1u);
  EXPECT_EQ(r.outliers[0].id, "ungrouped_0");
  EXPECT_EQ(r.outliers[0].content, "lonely");
  EXPECT_EQ(r.outliers[0].line_number, 5u);
  EXPECT_EQ(r.outliers[0].reason, "no token at slot[1]");
  EXPECT_EQ(out.metadata.algorithm, "group_by(slot[1])");
  EXPECT_EQ(out.metadata.input_file, "f");
  EXPECT_EQ(out.metadata.total_entries, 5u);
  const double input = 9 * 3 + 8 + 6;
  const double output = (15 + 27) + (14 + 8);
  EXPECT_EQ(out.metadata.reduction_ratio, output / input);
}

TEST(SlotGroupResults, BlockSamplesListEveryLineWhileRangesUseFirstLines) {
  std::vector<Entry> entries;
  entries.push_back(block_entry({"T1 boot ok", "  detail"}, 5));
  entries.push_back(block_entry({"T2 boot ok", "  more", "  more"}, 7));
  const KeyedGroups groups = {{"boot", {0, 1}}};
  const AnalysisOutput out = OutputBuilder{}.build_from_entry_slot_groups(1, groups, {}, entries);
  const GroupOutput& g = grouped(out).groups.at(0);
  EXPECT_EQ(g.samples.at(1).line_numbers, (Numbers{7, 8, 9}));
  EXPECT_EQ(g.samples.at(1).content, "T2 boot ok\n  more\n  more");
  EXPECT_EQ(g.line_ranges, (Ranges{{5, 5}, {7, 7}}));
}

}  // namespace
}  // namespace morvane
