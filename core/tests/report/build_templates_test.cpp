/*
 * Tests that run entries through TemplateExtractor into a grouped document with
 * OutputBuilder::build_from_templates, then check the result as JSON or field by field. Input owns
 * the line texts and builds entries over them, numbered in order. Its build runs the extractor and
 * the builder, optionally with a line budget and a CostMeasure. The tests cover group ranking,
 * samples and line ranges, documents that outlive the extractor, empty input, summaries taken
 * before the budget cut, agreement with grouped_budget_cut, and the priced path, whose measure
 * must match measuring the kept records.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analyses/templates.h"
#include "report/budget.h"
#include "report/build.h"
#include "report/cost_preview.h"
#include "report/document_json.h"
#include "testing/line_entries.h"

namespace morvane {
namespace {

// Entries over text lines that it keeps alive (entries view their text).
// Each entry is a list of lines; line numbers run on from 1 in order.
class Input {
 public:
  explicit Input(std::vector<std::vector<std::string>> entries) : lines_(std::move(entries)) {
    std::uint64_t number = 1;
    for (const auto& lines : lines_) {
      entries_.push_back(testing::block_entry({lines.begin(), lines.end()}, number));
      number += lines.size();
    }
  }
  // A copy would carry entries_ that still view the source object's lines_, so copying and
  // assigning are removed.
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The document of the template build over these entries.
  AnalysisOutput build(std::optional<std::uint64_t> budget = std::nullopt, CostMeasure* priced = nullptr) const {
    // A fresh extractor and builder on each call let one Input build several documents, for
    // example with and without a budget. The builder is consumed as an rvalue and the extractor is
    // moved into it, so neither can be reused afterwards.
    TemplateExtractor extractor;
    extractor.process(entries_);
    OutputBuilder builder;
    builder.budget = budget;
    builder.priced = priced;
    return std::move(builder).build_from_templates(std::move(extractor));
  }

 private:
  std::vector<std::vector<std::string>> lines_;
  std::vector<Entry> entries_;
};

// Throws std::bad_variant_access if the document's layout is not the grouped one, which fails the
// calling test.
const AlgorithmResults::Grouped& grouped(const AnalysisOutput& out) {
  return std::get<AlgorithmResults::Grouped>(out.results.layout);
}

TEST(BuildFromTemplates, WritesGroupsSamplesRangesAndRarePatterns) {
  const Input input({{"user 42 logged in"}, {"user 7 logged in"}, {"disk full"}, {"user 9 logged in"}});
  EXPECT_EQ(to_json(input.build()), R"({
  "metadata": {
    "input_file": null,
    "total_entries": 4,
    "algorithm": "template_extraction",
    "reduction_ratio": 1.2241379310344827
  },
  "summary": {
    "unique_patterns": 2,
    "outliers": 1,
    "largest_cluster": 3
  },
  "results": {
    "type": "grouped",
    "groups": [
      {
        "id": "group_0",
        "name": "user logged in",
        "pattern": "user <NUM> logged in",
        "count": 3,
        "percentage": 75.0,
        "samples": [
          {
            "content": "user 42 logged in",
            "line_numbers": [
              1,
              2,
              4
            ],
            "variable_values": {
              "var_0": [
                "42",
                "7",
                "9"
              ]
            }
          }
        ],
        "line_ranges": [
          [
            1,
            2
          ],
          [
            4,
            4
          ]
        ]
      },
      {
        "id": "group_1",
        "name": "disk full",
        "pattern": "disk full",
        "count": 1,
        "percentage": 25.0,
        "samples": [
          {
            "content": "disk full",
            "line_numbers": [
              3
            ],
            "variable_values": {}
          }
        ],
        "line_ranges": [
          [
            3,
            3
          ]
        ]
      }
    ],
    "outliers": [
      {
        "id": "outlier_0",
        "content": "disk full",
        "line_number": 3,
        "reason": "rare_pattern",
        "score": 0.25
      }
    ]
  }
})");
}

// A pattern that is its shape key views the keys, which the document and
// its copies keep once the extractor is gone.
TEST(BuildFromTemplates, PatternsViewTheKeysTheDocumentKeeps) {
  const Input input({{"no variables here"}, {"user 42 left"}, {"no variables here"}});
  // The original lives on the heap so that it can be destroyed while the copy is still checked.
  auto original = std::make_unique<AnalysisOutput>(input.build());
  const AnalysisOutput copy = *original;
  original.reset();
  const std::vector<GroupOutput>& groups = grouped(copy).groups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].pattern, "no variables here");
  // The pattern's pointer must lie in the copy's own viewed_bytes, not in the destroyed original
  // or the gone extractor.
  EXPECT_EQ(groups[0].pattern.view().data(), copy.viewed_bytes.get());
  EXPECT_EQ(groups[1].pattern, "user <NUM> left");
}

TEST(BuildFromTemplates, SamplesShowFiveValuesAndThreeLineNumbersOfFirstLines) {
  // Block entries on lines 1-4, 5-8, ... : the ranges and line numbers hold
  // first lines only, the sample holds the whole first entry.
  std::vector<std::vector<std::string>> entries;
  for (int i = 1; i <= 7; ++i) entries.push_back({"took " + std::to_string(i) + "ms", "a", "b", "c"});
  const Input input(std::move(entries));
  const AnalysisOutput out = input.build();
  ASSERT_EQ(grouped(out).groups.size(), 1u);
  const GroupOutput& g = grouped(out).groups[0];
  ASSERT_EQ(g.samples.size(), 1u);
  EXPECT_EQ(g.samples[0].content, "took 1ms\na\nb\nc");
  EXPECT_EQ(g.samples[0].line_numbers, (std::vector<std::uint64_t>{1, 5, 9}));
  EXPECT_EQ(g.samples[0].variable_values, (TextListMap{{"var_0", {"1ms", "2ms", "3ms", "4ms", "5ms"}}}));
  EXPECT_EQ(g.line_ranges.size(), 7u);
  EXPECT_EQ(g.line_ranges[1], (std::pair<std::uint64_t, std::uint64_t>{5, 5}));
  EXPECT_TRUE(grouped(out).outliers.empty());
}

TEST(BuildFromTemplates, NoEntriesAndEmptyTextGiveARatioOfZero) {
  // With no entries there is nothing to divide by, and the ratio comes out as 0.0 rather than a
  // quotient.
  const Input none({});
  const AnalysisOutput empty = none.build();
  EXPECT_TRUE(grouped(empty).groups.empty());
  EXPECT_TRUE(grouped(empty).outliers.empty());
  EXPECT_EQ(empty.summary.largest_cluster, 0u);
  EXPECT_EQ(empty.metadata.reduction_ratio, 0.0);

  // Two blank lines still form one group. Their empty label gives way to the name "Pattern", and
  // the ratio is 0.0 even though there are entries.
  const Input blank({{""}, {""}});
  const AnalysisOutput blanks = blank.build();
  ASSERT_EQ(grouped(blanks).groups.size(), 1u);
  EXPECT_EQ(grouped(blanks).groups[0].name, "Pattern");
  EXPECT_EQ(blanks.metadata.reduction_ratio, 0.0);
}

TEST(BuildFromTemplates, SummaryAndRatioAreTakenBeforeTheBudgetCut) {
  const Input input({{"a 1"}, {"a 2"}, {"b"}, {"c"}, {"d"}});
  const AnalysisOutput full = input.build();
  // A budget of 36 keeps two groups and no outliers. The summary still counts all 4 patterns, 3
  // outliers and the largest cluster of 2, and the ratio matches the uncut build.
  const AnalysisOutput cut = input.build(36);
  EXPECT_EQ(grouped(cut).groups.size(), 2u);
  EXPECT_EQ(grouped(cut).groups[1].id, "group_1");
  EXPECT_TRUE(grouped(cut).outliers.empty());
  EXPECT_EQ(cut.summary.unique_patterns, 4u);
  EXPECT_EQ(cut.summary.outliers, 3u);
  EXPECT_EQ(cut.summary.largest_cluster, 2u);
  EXPECT_EQ(cut.metadata.reduction_ratio, full.metadata.reduction_ratio);
  EXPECT_EQ(cut.metadata.budget_lines, std::optional<std::uint64_t>(36));
  EXPECT_EQ(cut.metadata.budget_applied, std::optional<bool>(true));

  // A budget that fits everything is recorded with budget_applied false, and all three outliers
  // stay.
  const AnalysisOutput roomy = input.build(1000);
  EXPECT_EQ(roomy.metadata.budget_applied, std::optional<bool>(false));
  EXPECT_EQ(grouped(roomy).outliers.size(), 3u);
  EXPECT_NE(to_json(roomy).find("\"budget_lines\": 1000,\n    \"budget_applied\": false"), std::string::npos);
}

TEST(BuildFromTemplates, MakesOnlyTheItemsTheBudgetKeepsAsTheCutOfTheWholeDocument) {
  // Groups created with counts 1, 3, 3, 2, 1 and 1: ranked b c d a e f, with
  // the outliers a e f; every budget from nothing to room for all.
  const Input input({{"a"}, {"b"}, {"c"}, {"b"}, {"c"}, {"d"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}});
  const AnalysisOutput whole = input.build();
  std::vector<std::string> ranked;
  for (const GroupOutput& g : grouped(whole).groups) ranked.emplace_back(g.pattern);
  EXPECT_EQ(ranked, (std::vector<std::string>{"b", "c", "d", "a", "e", "f"}));
  // The loop runs every budget from 0 up to 124, which the opening comment says goes from nothing
  // to room for all. Each budgeted build must equal the full build trimmed to grouped_budget_cut's
  // counts, with budget_lines and budget_applied set by hand, compared as JSON.
  for (std::uint64_t budget = 0; budget <= 6 + 15 * 6 + 9 * 3 + 1; ++budget) {
    AnalysisOutput cut = input.build();
    auto& layout = std::get<AlgorithmResults::Grouped>(cut.results.layout);
    cut.metadata.budget_lines = budget;
    const BudgetCut kept = grouped_budget_cut(budget, layout.groups.size(), layout.outliers.size());
    layout.groups.resize(kept.kept_first);
    layout.outliers.resize(kept.kept_second);
    cut.metadata.budget_applied = kept.applied;
    EXPECT_EQ(to_json(input.build(budget)), to_json(cut)) << budget;
  }
}

// A measure's bytes by field, its outliers' bytes under "outliers".
std::map<std::string, std::uint64_t> bytes_by_field(const CostMeasure& measure) {
  // The outlier total goes in first, so a measured path that is itself named "outliers" would not
  // replace it, because emplace keeps an existing key.
  std::map<std::string, std::uint64_t> bytes{{"outliers", measure.outlier_bytes()}};
  for (const auto& [path, size] : measure.sizes()) bytes.emplace(path, size.bytes);
  return bytes;
}

// The priced road sums the kept items' texts without making them: it must
// measure what the records of the document cost, field by field, whether the
// budget keeps all, cuts the groups, only the outliers, or keeps no group.
TEST(BuildFromTemplates, PricedItemsCostWhatTheWholeDocumentCosts) {
  std::vector<std::vector<std::string>> entries;
  for (int i = 0; i < 7; ++i)
    entries.push_back({"user " + std::to_string(i * 37) + " logged in from 10.0.0." + std::to_string(i)});
  entries.push_back({"job 3 done", "more"});
  entries.push_back({"job 12 done"});
  for (const char* line : {"disk full", "x", "", "retry 4"}) entries.push_back({line});
  const Input input(std::move(entries));
  // Expected kept counts for each budget: none keeps all 6 groups and 4 outliers, 30 keeps one
  // group, 117 keeps all groups and two outliers, and 20 keeps only one outlier.
  const struct {
    std::optional<std::uint64_t> budget;
    std::size_t groups, outliers;
  } cases[] = {{std::nullopt, 6, 4}, {30, 1, 0}, {117, 6, 2}, {20, 0, 1}};
  for (const auto& c : cases) {
    CostMeasure priced;
    // With a CostMeasure, the returned document has empty group and outlier lists, but its summary
    // matches the full build.
    const AnalysisOutput left = input.build(c.budget, &priced);
    EXPECT_TRUE(grouped(left).groups.empty());
    EXPECT_TRUE(grouped(left).outliers.empty());
    const AnalysisOutput whole = input.build(c.budget);
    ASSERT_EQ(grouped(whole).groups.size(), c.groups);
    ASSERT_EQ(grouped(whole).outliers.size(), c.outliers);
    CostMeasure records;
    // The reference measure is built by feeding each kept record of the unpriced document through
    // add_group and add_outliers.
    for (const GroupOutput& group : grouped(whole).groups) records.add_group(group);
    for (const OutlierOutput& outlier : grouped(whole).outliers) records.add_outliers(outlier.content.size());
    EXPECT_EQ(bytes_by_field(priced), bytes_by_field(records)) << c.groups << " " << c.outliers;
    EXPECT_EQ(left.summary.unique_patterns, whole.summary.unique_patterns);
    // Handing the priced measure to cost_preview must give the same report as measuring the full
    // document.
    EXPECT_EQ(to_json(cost_preview(left, std::move(priced))), to_json(cost_preview(whole)));
  }
}

}  // namespace
}  // namespace morvane
