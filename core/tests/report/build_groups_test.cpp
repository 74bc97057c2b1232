/*
 * Checks the two group-by builds: grouping parsed JSON values by a field, and grouping text
 * entries by the token at a numbered slot. Both yield the grouped layout, with up to three samples
 * per group, entries lacking the key listed as ungrouped outliers, percentages over all entries,
 * and a ratio of pattern and sample bytes over input bytes. The value build takes precomputed
 * KeyedGroups plus ungrouped positions. The slot build gets its groups from partition_by_slot over
 * the same text and parser it is given. A shared table of budget cases runs against both builds
 * and also checks that the summary and ratio ignore the cut.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyses/slot_groups.h"
#include "input/entry_parser.h"
#include "json/value.h"
#include "report/build.h"

namespace morvane {
namespace {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
using Numbers = std::vector<std::uint64_t>;

const AlgorithmResults::Grouped& grouped(const AnalysisOutput& out) {
  return std::get<AlgorithmResults::Grouped>(out.results.layout);
}

// Builds a JSON object through set_member in the given order; the sample texts below show that
// keys come out sorted in compact text.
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
  // Each KeyedGroups entry is a name, a count that drives the percentage, and the positions in
  // values of its samples; position 3 is passed separately as the one ungrouped value.
  const KeyedGroups groups = {{"error", 2, {0, 1}}, {"info", 1, {2}}};
  // The 1 is the ungrouped count, matching its one position.
  const AnalysisOutput out = OutputBuilder{}.build_from_value_groups("level", groups, 1, {3}, values);
  const auto& r = grouped(out);
  ASSERT_EQ(r.groups.size(), 2u);
  EXPECT_EQ(r.groups[0].id, "group_0");
  EXPECT_EQ(r.groups[0].name, "error");
  EXPECT_EQ(r.groups[0].pattern, ".level = error");
  EXPECT_EQ(r.groups[0].count, 2u);
  EXPECT_EQ(r.groups[0].percentage, 50.0);
  ASSERT_EQ(r.groups[0].samples.size(), 2u);
  // The compact JSON has its keys sorted, although they were set as level, b, a.
  EXPECT_EQ(r.groups[0].samples[0].content, R"({"a":2,"b":1,"level":"error"})");
  EXPECT_TRUE(r.groups[0].samples[0].line_numbers.empty());
  EXPECT_TRUE(r.groups[0].samples[0].variable_values.empty());
  // Values have no line numbers, so sample line lists and group ranges stay empty.
  EXPECT_TRUE(r.groups[0].line_ranges.empty());
  EXPECT_EQ(r.groups[1].percentage, 25.0);

  ASSERT_EQ(r.outliers.size(), 1u);
  EXPECT_EQ(r.outliers[0].id, "ungrouped_0");
  EXPECT_EQ(r.outliers[0].content, R"({"msg":"x"})");
  // An ungrouped value's line number is its position plus one.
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
  // Each group counts its pattern, such as ".level = error" at 14 bytes, plus its sample texts.
  // The ungrouped value's 11 bytes appear only on the input side.
  const double output = (14 + 29 + 17) + (13 + 16);
  EXPECT_EQ(out.metadata.reduction_ratio, output / input);
}

TEST(ValueGroupResults, ThreeSamplesAndPositionsOutsideTheList) {
  std::vector<json::Value> values(10, object({{"k", "v"}}));
  // Group "v" lists three positions though it counts 10, and "w" points at 42, beyond the ten
  // values.
  const KeyedGroups groups = {{"v", 10, {0, 1, 2}}, {"w", 2, {42, 9}}};
  const AnalysisOutput out = OutputBuilder{}.build_from_value_groups("k", groups, 2, {99, 5}, values);
  const auto& r = grouped(out);
  EXPECT_EQ(r.groups[0].samples.size(), 3u);
  EXPECT_EQ(r.groups[1].samples.size(), 1u);  // 42 gives none
  ASSERT_EQ(r.outliers.size(), 1u);
  EXPECT_EQ(r.outliers[0].id, "ungrouped_1");  // 99 used up place 0
  EXPECT_EQ(r.outliers[0].line_number, 6u);
}

// The budget's cut is worked out before anything is made: only the groups
// and ungrouped values kept are made, while the summary and the ratio count
// them all.
// The budget cases of both group builds over three groups of one and two
// ungrouped items: what the cut keeps, while the summary and the ratio
// count every item.
struct BudgetCase {
  std::optional<std::uint64_t> budget;
  std::size_t groups, ungrouped;
  std::optional<bool> applied;
};
// These cases use the grouped cut over three one-line groups. Budget 21 keeps (21 - 6) / 15 = 1
// group. Budget 63 keeps 3 groups and (63 - 6 - 45 - 3) / 9 = 1 ungrouped. Budget 72 fits both
// ungrouped, so nothing is cut and applied is false.
constexpr BudgetCase kBudgetCases[] = {
    {21, 1, 0, true}, {63, 3, 1, true}, {72, 3, 2, false}, {std::nullopt, 3, 2, std::nullopt}};

// ASSERTs here return only from this helper, so callers that index into the results must check for
// a fatal failure afterwards.
void expect_cut(const AnalysisOutput& out, const BudgetCase& c, double ratio) {
  ASSERT_EQ(grouped(out).groups.size(), c.groups);
  ASSERT_EQ(grouped(out).outliers.size(), c.ungrouped);
  EXPECT_EQ(out.metadata.budget_applied, c.applied);
  EXPECT_EQ(out.summary.unique_patterns, 3u);
  EXPECT_EQ(out.summary.outliers, 2u);
  EXPECT_EQ(out.metadata.reduction_ratio, ratio);
}

TEST(ValueGroupResults, BudgetKeepsTheFirstGroupsAndUngrouped) {
  const std::vector<json::Value> values(5, object({{"k", "v"}}));
  const KeyedGroups groups = {{"a", 1, {0}}, {"b", 1, {1}}, {"c", 1, {2}}};
  const double ratio = (3 * 6 + 3 * 9) / 45.0;  // patterns ".k = a" and samples {"k":"v"} over 5 values
  for (const BudgetCase& c : kBudgetCases) {
    // The builder is made with a budget and no input file name.
    expect_cut(OutputBuilder{c.budget, std::nullopt}.build_from_value_groups("k", groups, 2, {3, 4}, values), c, ratio);
  }
}

// Partitions the text by the token at the given slot with the same parser the builder later uses,
// so group positions and sample lines refer to the same entries.
AnalysisOutput slot_build(std::optional<std::uint64_t> budget, std::uint64_t slot, std::string_view text,
                          const EntryParser& parser = EntryParser(ParseMode::Line)) {
  const SlotGroups groups = partition_by_slot(text, parser, slot);
  return OutputBuilder{budget, std::string("f")}.build_from_entry_slot_groups(slot, groups, text, parser);
}

// "lonely" has one token and so no slot 1.
constexpr std::string_view kSlotLines = "a ERROR x\nb ERROR y\nc INFO z\nd ERROR w\nlonely\n";

TEST(SlotGroupResults, GroupBySlotOne) {
  const AnalysisOutput out = slot_build(std::nullopt, 1, kSlotLines);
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
  EXPECT_EQ(out.summary.largest_cluster, 3u);
  const double input = 9 * 3 + 8 + 6;
  // The input is three 9-byte ERROR lines, the 8-byte INFO line and the 6-byte "lonely". The
  // output is "slot[1] = ERROR" (15) with three samples (27), plus "slot[1] = INFO" (14) with its
  // sample (8); "lonely" is not counted.
  const double output = (15 + 27) + (14 + 8);
  EXPECT_EQ(out.metadata.reduction_ratio, output / input);
}

TEST(SlotGroupResults, BudgetKeepsTheFirstGroupsAndUngrouped) {
  // Three groups of one, two entries without a slot 1.
  constexpr std::string_view text = "p a\nq\np b\nr\np c\n";
  const double ratio = (3 * 11 + 3 * 3) / 11.0;  // patterns "slot[1] = a" and samples over every entry's bytes
  for (const BudgetCase& c : kBudgetCases) {
    const AnalysisOutput out = slot_build(c.budget, 1, text);
    expect_cut(out, c, ratio);
    // Stops the loop if expect_cut's ASSERT failed, since the lines below index groups[0] and
    // outliers[1].
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(grouped(out).groups[0].line_ranges, (Ranges{{1, 1}}));
    if (c.ungrouped > 1) {
      EXPECT_EQ(grouped(out).outliers[1].line_number, 4u);
    }
  }
}

TEST(SlotGroupResults, BlockSamplesListEveryLineWhileRangesUseFirstLines) {
  const EntryParser blocks = EntryParser(ParseMode::Block).with_entry_pattern("^T").value();
  const AnalysisOutput out =
      slot_build(std::nullopt, 1, "x\nT1 boot ok\n  detail\nT2 boot ok\n  more\n  more\n", blocks);
  const GroupOutput& g = grouped(out).groups.at(0);
  EXPECT_EQ(g.samples.at(1).line_numbers, (Numbers{4, 5, 6}));
  EXPECT_EQ(g.samples.at(1).content, "T2 boot ok\n  more\n  more");
  // Sample line numbers list every line of the block, 4 to 6, while ranges hold only each member's
  // first line, 2 and 4, which are not adjacent and so stay apart.
  EXPECT_EQ(g.line_ranges, (Ranges{{2, 2}, {4, 4}}));
}

}  // namespace
}  // namespace morvane
