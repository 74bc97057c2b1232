/*
 * Runs the subtree finder over the elements of a JSON array and checks the path-grouped layout.
 * Patterns are object shapes found at one or more paths such as "$[*]" and "$[*].m", and
 * singletons are shapes seen once. The tests also cover metadata, the summary and the budget.
 * Entries are the objects found at any depth, so non-object elements add nothing to total_entries,
 * though the ratio's input side is the compact text of the whole root. The report side counts
 * descriptions, paths, sample texts and singleton reasons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/subtrees.h"
#include "json/writer.h"
#include "report/build.h"
#include "testing/shapes_oracle.h"

namespace morvane {
namespace {

using oracle::parsed;

struct Built {
  json::Value root;
  AnalysisOutput output;
  const AlgorithmResults::PathGrouped& results() const {
    return std::get<AlgorithmResults::PathGrouped>(output.results.layout);
  }
};

// The root text must parse as an array, since its array view is dereferenced. The finder and
// builder see the same elements through one span, and the root is kept so tests can serialize it
// again.
Built build(const std::string& root_text, std::optional<std::uint64_t> budget = std::nullopt) {
  Built built;
  built.root = parsed(root_text);
  SubtreeFinder finder;
  const std::span<const json::Value> values = *built.root.as_array();
  finder.process(values);
  OutputBuilder builder;
  builder.budget = budget;
  builder.input_file = "in.json";
  built.output = std::move(builder).build_from_subtree(finder, values);
  return built;
}

TEST(BuildFromSubtree, DocumentWithoutObjects) {
  const Built built = build("[1, [2], \"x\"]");
  EXPECT_TRUE(built.results().patterns.empty());
  EXPECT_TRUE(built.results().singletons.empty());
  // No objects anywhere gives zero entries and a ratio of 0.
  EXPECT_EQ(built.output.metadata.total_entries, 0u);
  EXPECT_EQ(built.output.metadata.reduction_ratio, 0.0);
  EXPECT_EQ(built.output.metadata.algorithm, "subtree");
  EXPECT_EQ(built.output.summary.largest_cluster, 0u);
}

TEST(BuildFromSubtree, SingletonsCarryTheirPathAndIndentedObject) {
  const Built built = build(R"([{"a":1}, {"b":"x"}])");
  const auto& singletons = built.results().singletons;
  ASSERT_EQ(singletons.size(), 2u);
  EXPECT_TRUE(built.results().patterns.empty());
  for (std::size_t j = 0; j < 2; ++j) {
    EXPECT_EQ(singletons[j].id, "singleton_" + std::to_string(j));
    EXPECT_EQ(singletons[j].reason, "unique_schema at $[*]");
    // Singletons carry no line number here, so it is 0.
    EXPECT_EQ(singletons[j].line_number, 0u);
    EXPECT_EQ(singletons[j].score, 0.0);
  }
  EXPECT_EQ(singletons[1].content, "{\n  \"b\": \"x\"\n}");
  EXPECT_EQ(built.output.metadata.total_entries, 2u);
  EXPECT_EQ(built.output.metadata.input_file, "in.json");
  EXPECT_EQ(built.output.summary.outliers, 2u);
}

TEST(BuildFromSubtree, PatternsShareTheTotalWithSingletons) {
  const std::string root = R"([{"n":9,"m":{"t":"x"}}, {"n":10,"m":{"t":"x"}}, {"n":9,"m":{"t":"y"}}, {"other":true}])";
  const Built built = build(root);
  const auto& results = built.results();
  ASSERT_EQ(results.patterns.size(), 2u);
  ASSERT_EQ(results.singletons.size(), 1u);
  // There are seven entries: the four top-level objects and the three nested "m" objects.
  EXPECT_EQ(built.output.metadata.total_entries, 7u);

  const PathPatternOutput& first = results.patterns[0];
  EXPECT_EQ(first.id, "pattern_0");
  EXPECT_EQ(first.schema_description, "{ m: object, n: number }");
  EXPECT_EQ(first.fields, (std::vector<std::string>{"m", "n"}));
  EXPECT_EQ(first.count, 3u);
  // 3 of the 7 entries.
  EXPECT_EQ(first.percentage, 3.0 / 7.0 * 100.0);
  EXPECT_EQ(first.paths, (std::vector<std::string>{"$[*]"}));
  // Distinct texts in byte order: "10" before "9".
  EXPECT_EQ(first.sample_values, (TextListMap{{"m", {"{...}"}}, {"n", {"10", "9"}}}));
  // The three "m" objects share one shape and form the second pattern at the nested path.
  EXPECT_EQ(results.patterns[1].paths, (std::vector<std::string>{"$[*].m"}));
  EXPECT_EQ(results.singletons[0].reason, "unique_schema at $[*]");

  // Descriptions, paths, sample texts and singleton reasons (not contents)
  // over the compact root; the field lists do not count.
  const std::uint64_t report = (24 + 4 + 5 + 2 + 1) + (13 + 6 + 1 + 1) + 21;
  EXPECT_EQ(built.output.metadata.reduction_ratio,
            static_cast<double>(report) / static_cast<double>(json::to_compact(built.root).size()));
  EXPECT_EQ(built.output.summary.unique_patterns, 2u);
  EXPECT_EQ(built.output.summary.largest_cluster, 3u);
}

TEST(BuildFromSubtree, RatioIsOverTheCompactRootText) {
  // One singleton, whose reason "unique_schema at $[*]" is the whole report,
  // among elements of other kinds; the input's own spacing does not count.
  for (const char* root : {R"([{"a":1}])", R"([ {"a" : 1} , 1 ])", R"([{"a":1},"x\n",[],[1,[2.5,null]],true])"}) {
    const Built built = build(root);
    ASSERT_EQ(built.results().singletons.size(), 1u) << root;
    // Only the 21-byte reason is reported, so the ratio varies only with the compact root's
    // length.
    EXPECT_EQ(built.output.metadata.reduction_ratio, 21.0 / static_cast<double>(json::to_compact(built.root).size()))
        << root;
  }
}

TEST(BuildFromSubtree, BudgetCutsPatternsThenSingletonsButNotTheSummary) {
  // Four patterns (four pairs of shapes) and five singletons.
  const std::string root = R"([{"a":1},{"a":2},{"b":1},{"b":2},{"c":1},{"c":2},{"d":1},{"d":2},
                               {"p":1},{"q":1},{"r":1},{"s":1},{"t":1}])";
  struct Case {
    std::uint64_t budget;
    std::size_t patterns, singletons;
    bool applied;
  };
  // 63 fits all four patterns and five singletons, so applied is false, and 62 drops one
  // singleton. Budget 15 keeps no pattern yet all five singletons.
  const Case cases[] = {
      {50, 3, 4, true}, {15, 0, 5, true}, {8, 0, 0, true}, {5, 0, 0, true}, {63, 4, 5, false}, {62, 4, 4, true},
  };
  const Built uncut = build(root);
  for (const Case& c : cases) {
    const Built built = build(root, c.budget);
    EXPECT_EQ(built.results().patterns.size(), c.patterns) << "budget " << c.budget;
    EXPECT_EQ(built.results().singletons.size(), c.singletons) << "budget " << c.budget;
    EXPECT_EQ(built.output.metadata.budget_lines, c.budget);
    EXPECT_EQ(built.output.metadata.budget_applied, c.applied) << "budget " << c.budget;
    EXPECT_EQ(built.output.summary.unique_patterns, 4u);
    EXPECT_EQ(built.output.summary.outliers, 5u);
    // The ratio matches the uncut build in every case.
    EXPECT_EQ(built.output.metadata.reduction_ratio, uncut.output.metadata.reduction_ratio);
  }
}

}  // namespace
}  // namespace morvane
