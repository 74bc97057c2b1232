/*
 * Tests the shared helpers that report documents are built from: identifiers, percentages, first
 * line numbers and line ranges. It then tests the JSON text of each results layout and the two
 * edits apply_top and apply_label. document() and document_text() build a document with fixed
 * metadata and summary, plus its expected text, around one results member. with_main_list() and
 * list_sizes() let the edit tests run one table of cases over all four layouts. They treat one
 * list of each layout as the main list and, where the layout has one, another as the second list.
 */
#include "report/document.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace morvane {
namespace {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

TEST(SharedRules, Identifiers) {
  // An identifier is the prefix followed by the number in decimal with no padding. The largest
  // std::uint64_t value must print in full.
  EXPECT_EQ(make_id("group_", 0), "group_0");
  EXPECT_EQ(make_id("outlier_", 12), "outlier_12");
  EXPECT_EQ(make_id("var_", 18446744073709551615u), "var_18446744073709551615");
}

// percentage() divides count by total and then scales by 100. A zero total gives 0.0 instead of
// dividing by zero, and a zero count gives 0.0 as well.
TEST(SharedRules, PercentageDividesFirst) {
  struct Case {
    std::uint64_t count, total;
    double expected;
  };
  const Case cases[] = {
      {1, 3, 33.33333333333333},  // multiplying first would give 33.333333333333336
      {2, 3, 66.66666666666666},
      {3, 3, 100.0},
      {0, 5, 0.0},
      {4, 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percentage(c.count, c.total), c.expected) << c.count << "/" << c.total;
  }
}

TEST(SharedRules, FirstLineNumbersSkipPositionsOutsideTheList) {
  Entry two = Entry::from_line("a", 4);
  two.append_line("b");
  const std::vector<Entry> entries = {Entry::from_line("x", 1), two, Entry::from_line("y", 9)};
  EXPECT_EQ(first_line_numbers(entries, {2, 7, 1, 0, 1}),
            (std::vector<std::uint64_t>{9, 4, 1, 4}));
  EXPECT_TRUE(first_line_numbers(entries, {}).empty());
}

// line_ranges() sorts the numbers and joins each run of consecutive values into an inclusive pair.
// For example, {3, 1, 2, 7} sorts to 1, 2, 3, 7 and gives [1, 3] and [7, 7].
TEST(SharedRules, LineRanges) {
  struct Case {
    std::vector<std::uint64_t> numbers;
    Ranges expected;
  };
  // In the last case the two largest std::uint64_t values arrive in reverse order and must still
  // join into one run.
  const Case cases[] = {
      {{}, {}},
      {{5}, {{5, 5}}},
      {{3, 1, 2, 7}, {{1, 3}, {7, 7}}},
      {{2, 2, 3}, {{2, 2}, {2, 3}}},  // a repeated number starts a new run
      {{18446744073709551615u, 18446744073709551614u}, {{18446744073709551614u, 18446744073709551615u}}},
  };
  for (const Case& c : cases) EXPECT_EQ(line_ranges(c.numbers), c.expected);
}

// A document of the given layout with fixed metadata and summary.
AnalysisOutput document(AlgorithmResults results) {
  AnalysisOutput out;
  out.metadata.total_entries = 3;
  out.metadata.algorithm = "template_extraction";
  // reduction_ratio 1e-7 checks the short exponent spelling that the expected text shows as 1e-7.
  out.metadata.reduction_ratio = 1e-7;
  out.summary = {2, 1, 2};
  out.results = std::move(results);
  return out;
}

// The text of document() around the given "results" member.
std::string document_text(std::string_view results) {
  // input_file is left unset, so the expected text shows it as null. The text stops after
  // "results": so the caller's member follows on the same line.
  std::string text = R"({
  "metadata": {
    "input_file": null,
    "total_entries": 3,
    "algorithm": "template_extraction",
    "reduction_ratio": 1e-7
  },
  "summary": {
    "unique_patterns": 2,
    "outliers": 1,
    "largest_cluster": 2
  },
  "results": )";
  text.append(results);
  text.append("\n}");
  return text;
}

TEST(DocumentJson, GroupedLayoutWithEscapesAndEmptyContainers) {
  AlgorithmResults::Grouped grouped;
  grouped.groups.push_back({"group_0", "name", "<*> up", 2, 66.66666666666666,
                            {{"a\tb up", {1, 2}, {{"var_0", {"a\tb", "x"}}}}},
                            {{1, 2}, {7, 7}}});
  // Empty strings, one empty sample and no ranges check that empty arrays and objects print as []
  // and {} in place, and that 100.0 keeps its .0.
  grouped.groups.push_back({"group_1", "", "", 0, 100.0, {{"", {}, {}}}, {}});
  grouped.outliers.push_back({"outlier_0", "\r\x1B\x7F caf\xC3\xA9 a/b \"q\" \\", 3, "rare", 0.1});
  EXPECT_EQ(to_json(document({grouped})), document_text(R"({
    "type": "grouped",
    "groups": [
      {
        "id": "group_0",
        "name": "name",
        "pattern": "<*> up",
        "count": 2,
        "percentage": 66.66666666666666,
        "samples": [
          {
            "content": "a\tb up",
            "line_numbers": [
              1,
              2
            ],
            "variable_values": {
              "var_0": [
                "a\tb",
                "x"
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
            7,
            7
          ]
        ]
      },
      {
        "id": "group_1",
        "name": "",
        "pattern": "",
        "count": 0,
        "percentage": 100.0,
        "samples": [
          {
            "content": "",
            "line_numbers": [],
            "variable_values": {}
          }
        ],
        "line_ranges": []
      }
    ],
    "outliers": [
      {
        "id": "outlier_0",
        "content": "\r\u001b)" "\x7F" R"( café a/b \"q\" \\",
        "line_number": 3,
        "reason": "rare",
        "score": 0.1
      }
    ]
  })"));
}

TEST(DocumentJson, OtherLayoutsInKeyOrder) {
  struct Case {
    const char* what;
    AlgorithmResults results;
    std::string_view text;
  };
  BaselineOutput full{"normal", 5, 50.0, {"a b"}, ThresholdInfo{1.5, true, ScoreStatsOutput{0.0, 2.0, 1e20, 1.0}}};
  // An absent threshold or score_stats is left out rather than printed as null. -0.0 keeps its
  // sign, and 1e20 reads 1e+20. Schema and path layouts use their own list names (schemas,
  // patterns, singletons).
  const Case cases[] = {
      {"baseline without threshold",
       {AlgorithmResults::OutlierFocused{{"normal", 5, 50.0, {}, std::nullopt}, {}}},
       R"({
    "type": "outlier_focused",
    "baseline": {
      "description": "normal",
      "normal_count": 5,
      "normal_percentage": 50.0,
      "common_features": []
    },
    "outliers": []
  })"},
      {"threshold without score stats",
       {AlgorithmResults::OutlierFocused{{"normal", 5, 50.0, {}, ThresholdInfo{0.25, false, std::nullopt}}, {}}},
       R"({
    "type": "outlier_focused",
    "baseline": {
      "description": "normal",
      "normal_count": 5,
      "normal_percentage": 50.0,
      "common_features": [],
      "threshold": {
        "value": 0.25,
        "auto_detected": false
      }
    },
    "outliers": []
  })"},
      {"threshold with score stats",
       {AlgorithmResults::OutlierFocused{full, {{"outlier_0", "x", 0, "r", -0.0}}}},
       R"({
    "type": "outlier_focused",
    "baseline": {
      "description": "normal",
      "normal_count": 5,
      "normal_percentage": 50.0,
      "common_features": [
        "a b"
      ],
      "threshold": {
        "value": 1.5,
        "auto_detected": true,
        "score_stats": {
          "min": 0.0,
          "max": 2.0,
          "mean": 1e+20,
          "median": 1.0
        }
      }
    },
    "outliers": [
      {
        "id": "outlier_0",
        "content": "x",
        "line_number": 0,
        "reason": "r",
        "score": -0.0
      }
    ]
  })"},
      {"schema groups",
       {AlgorithmResults::SchemaGrouped{
           {{"schema_0", "n", "{a: number}", {"a"}, 2, 100.0, {{"a", {"1", "2"}}}, {0, 1}}}, {}}},
       R"({
    "type": "schema_grouped",
    "schemas": [
      {
        "id": "schema_0",
        "name": "n",
        "schema_description": "{a: number}",
        "fields": [
          "a"
        ],
        "count": 2,
        "percentage": 100.0,
        "sample_values": {
          "a": [
            "1",
            "2"
          ]
        },
        "entry_indices": [
          0,
          1
        ]
      }
    ],
    "outliers": []
  })"},
      {"path patterns",
       {AlgorithmResults::PathGrouped{{{"pattern_0", "{b}", {}, 1, 12.5, {"$.x"}, {}}},
                                      {{"singleton_0", "{}", 0, "r", 0.0}}}},
       R"({
    "type": "path_grouped",
    "patterns": [
      {
        "id": "pattern_0",
        "schema_description": "{b}",
        "fields": [],
        "count": 1,
        "percentage": 12.5,
        "paths": [
          "$.x"
        ],
        "sample_values": {}
      }
    ],
    "singletons": [
      {
        "id": "singleton_0",
        "content": "{}",
        "line_number": 0,
        "reason": "r",
        "score": 0.0
      }
    ]
  })"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_json(document(c.results)), document_text(c.text)) << c.what;
}

// Only the metadata object is compared: the text up to the first line that closes an object at two
// spaces of indent. A NaN ratio must print as null, and the budget members follow reduction_ratio
// once they are set.
TEST(DocumentJson, OptionalMetadata) {
  AnalysisOutput out = document({AlgorithmResults::Grouped{}});
  out.metadata.input_file = "app.log";
  out.metadata.budget_lines = 10;
  out.metadata.budget_applied = false;
  out.metadata.reduction_ratio = std::numeric_limits<double>::quiet_NaN();
  const std::string text = to_json(out);
  EXPECT_EQ(text.substr(0, text.find("\n  },")), R"({
  "metadata": {
    "input_file": "app.log",
    "total_entries": 3,
    "algorithm": "template_extraction",
    "reduction_ratio": null,
    "budget_lines": 10,
    "budget_applied": false)");
  EXPECT_NE(text.find(R"("groups": [],)"), std::string::npos);
}

// Builds a document whose main list has n default items. The layout is 0 for grouped, 1 for
// outlier-focused, 2 for schema and any other value for path. Every layout except the
// outlier-focused one also gets exactly one default outlier in its second list, so tests can check
// that edits leave that list alone.
AnalysisOutput with_main_list(std::size_t n, int layout) {
  AlgorithmResults results;
  switch (layout) {
    case 0: results.layout = AlgorithmResults::Grouped{std::vector<GroupOutput>(n), {OutlierOutput{}}}; break;
    case 1: results.layout = AlgorithmResults::OutlierFocused{{}, std::vector<OutlierOutput>(n)}; break;
    case 2: results.layout = AlgorithmResults::SchemaGrouped{std::vector<SchemaGroupOutput>(n), {OutlierOutput{}}}; break;
    default: results.layout = AlgorithmResults::PathGrouped{std::vector<PathPatternOutput>(n), {OutlierOutput{}}}; break;
  }
  return document(std::move(results));
}

// Returns the main list size first and the second list size after it. The outlier-focused layout
// has only one list, so its second size is reported as 0.
std::pair<std::size_t, std::size_t> list_sizes(const AnalysisOutput& out) {
  return std::visit(
      [](const auto& r) -> std::pair<std::size_t, std::size_t> {
        using Layout = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<Layout, AlgorithmResults::Grouped>) return {r.groups.size(), r.outliers.size()};
        if constexpr (std::is_same_v<Layout, AlgorithmResults::OutlierFocused>) return {r.outliers.size(), 0};
        if constexpr (std::is_same_v<Layout, AlgorithmResults::SchemaGrouped>) return {r.schemas.size(), r.outliers.size()};
        if constexpr (std::is_same_v<Layout, AlgorithmResults::PathGrouped>) return {r.patterns.size(), r.singletons.size()};
      },
      out.results.layout);
}

// Every case runs on all four layouts. The main list keeps at most n items, while the second list,
// budget_lines and the summary stay as they were. budget_applied turns true only when items are
// actually removed.
TEST(ApplyTop, TrimsOnlyTheMainList) {
  struct Case {
    std::size_t items;
    std::uint64_t n;
    std::size_t kept;
    std::optional<bool> budget_applied;
  };
  // For example, 3 items with n = 2 keep 2 and set budget_applied, and n = 0 removes all 3. With 0
  // items and n = 0 nothing is removed.
  const Case cases[] = {
      {3, 3, 3, std::nullopt},  // nothing removed: budget_applied stays absent
      {3, 5, 3, std::nullopt},
      {3, 2, 2, true},
      {3, 0, 0, true},
      {0, 0, 0, std::nullopt},
  };
  for (int layout = 0; layout < 4; ++layout) {
    for (const Case& c : cases) {
      AnalysisOutput out = with_main_list(c.items, layout);
      apply_top(out, c.n);
      const auto [main, second] = list_sizes(out);
      EXPECT_EQ(main, c.kept) << layout << " " << c.items << " " << c.n;
      EXPECT_EQ(second, layout == 1 ? 0u : 1u) << layout;
      EXPECT_EQ(out.metadata.budget_applied, c.budget_applied) << layout << " " << c.items << " " << c.n;
      EXPECT_EQ(out.metadata.budget_lines, std::nullopt);
      EXPECT_EQ(out.summary.unique_patterns, 2u);
    }
  }
  // An earlier "false" from the budget becomes true once items go.
  AnalysisOutput out = with_main_list(2, 0);
  out.metadata.budget_applied = false;
  // Two items with n = 2 removes nothing, so the earlier false is left in place.
  apply_top(out, 2);
  EXPECT_EQ(out.metadata.budget_applied, false);
  apply_top(out, 1);
  EXPECT_EQ(out.metadata.budget_applied, true);
}

// apply_label() looks up the field among the sample values of each schema or path pattern. When
// that list has at least one value, the first value replaces the schema's name or the pattern's
// schema_description. Otherwise nothing changes.
TEST(ApplyLabel, RenamesByFirstSampleValue) {
  // kind holds a non-empty list whose first value is "first", and empty holds no values. The key
  // "missing" is not present at all.
  const TextListMap samples = {{"other", {"o"}}, {"kind", {"first", "second"}}, {"empty", {}}};
  AlgorithmResults::SchemaGrouped schemas;
  schemas.schemas.push_back({"schema_0", "old", "desc", {}, 1, 0.0, samples, {}});
  // schema_1 has no sample values, so its name must survive every case.
  schemas.schemas.push_back({"schema_1", "untouched", "desc", {}, 1, 0.0, {}, {}});
  AlgorithmResults::PathGrouped paths;
  paths.patterns.push_back({"pattern_0", "old", {}, 1, 0.0, {}, samples});

  struct Case {
    std::string field;
    std::string schema_name, pattern_description;
  };
  const Case cases[] = {
      {"kind", "first", "first"},
      {"Kind", "old", "old"},  // exact byte comparison
      {"empty", "old", "old"},
      {"missing", "old", "old"},
  };
  for (const Case& c : cases) {
    AnalysisOutput s = document({schemas});
    apply_label(s, c.field);
    const auto& got = std::get<AlgorithmResults::SchemaGrouped>(s.results.layout).schemas;
    EXPECT_EQ(got[0].name, c.schema_name) << c.field;
    EXPECT_EQ(got[0].schema_description, "desc");
    EXPECT_EQ(got[1].name, "untouched");

    AnalysisOutput p = document({paths});
    apply_label(p, c.field);
    EXPECT_EQ(std::get<AlgorithmResults::PathGrouped>(p.results.layout).patterns[0].schema_description,
              c.pattern_description)
        << c.field;
  }

  // The grouped layout must stay unchanged even though its sample carries the field. This is
  // checked by comparing the whole JSON text before and after.
  AlgorithmResults::Grouped grouped;
  grouped.groups.push_back({"group_0", "old", "p", 1, 0.0, {{"c", {1}, samples}}, {}});
  AnalysisOutput g = document({grouped});
  const std::string before = to_json(g);
  apply_label(g, "kind");
  EXPECT_EQ(to_json(g), before);
}

}  // namespace
}  // namespace morvane
