/*
 * Checks that to_json turns an AnalysisOutput into exact JSON text with two-space indentation.
 * Whole strings are compared, so key order, spacing and the spelling of each number all count.
 * document() builds a document with fixed metadata and summary around a given results layout, and
 * document_text() builds the matching expected text around the expected "results" member. Each
 * test passes the same layout to both, so the two helpers must be kept in step. The tests cover
 * the grouped layout with escapes and empty containers, the three other layouts, and the optional
 * metadata members.
 */
#include "report/document_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace morvane {
namespace {

// A document of the given layout with fixed metadata and summary.
AnalysisOutput document(AlgorithmResults results) {
  AnalysisOutput out;
  out.metadata.total_entries = 3;
  out.metadata.algorithm = "template_extraction";
  // A small ratio checks exponent spelling: the expected text reads 1e-7 with no plus sign, while
  // a large value such as 1e20 below reads 1e+20.
  out.metadata.reduction_ratio = 1e-7;
  out.summary = {2, 1, 2};
  out.results = std::move(results);
  return out;
}

// The text of document() around the given "results" member.
std::string document_text(std::string_view results) {
  // input_file is never set by document(), so the expected text carries it as null instead of
  // leaving the key out. The raw string ends right after "results": so the caller's text continues
  // on the same line.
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
  // The caller's text ends at the indented closing brace of results, so only a newline and the
  // outer brace remain.
  text.append("\n}");
  return text;
}

TEST(DocumentJson, GroupedLayoutWithEscapesAndEmptyContainers) {
  AlgorithmResults::Grouped grouped;
  // The first group puts a tab inside content and inside a variable value, which the expected text
  // writes as \t. It also has two line ranges, each written as a two-element array across lines.
  grouped.groups.push_back({"group_0",
                            "name",
                            "<*> up",
                            2,
                            66.66666666666666,
                            {{"a\tb up", {1, 2}, {{"var_0", {"a\tb", "x"}}}}},
                            {{1, 2}, {7, 7}}});
  // The second group has empty strings, one empty sample and no ranges. This checks that empty
  // arrays and objects print as [] and {} in place rather than opened across lines, and that 100.0
  // keeps its .0.
  grouped.groups.push_back({"group_1", "", "", 0, 100.0, {{"", {}, {}}}, {}});
  grouped.outliers.push_back({"outlier_0", "\r\x1B\x7F caf\xC3\xA9 a/b \"q\" \\", 3, "rare", 0.1});
  // The expected raw string is broken around a plain "\x7F" literal, because a raw string cannot
  // spell a byte as an escape sequence.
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
        "content": "\r\u001b)"
                                                        "\x7F"
                                                        R"( café a/b \"q\" \\",
        "line_number": 3,
        "reason": "rare",
        "score": 0.1
      }
    ]
  })"));
}

// Each case runs one layout through document() and checks three things: members come in a fixed
// order, optional baseline parts are left out when absent, and each layout uses its own names for
// its lists.
TEST(DocumentJson, OtherLayoutsInKeyOrder) {
  struct Case {
    const char* what;
    AlgorithmResults results;
    std::string_view text;
  };
  // full sets every optional part: an auto-detected threshold with score stats, whose mean 1e20
  // must print as 1e+20.
  BaselineOutput full{"normal", 5, 50.0, {"a b"}, ThresholdInfo{1.5, true, ScoreStatsOutput{0.0, 2.0, 1e20, 1.0}}};
  // threshold is dropped entirely when it is absent, and score_stats is dropped inside a threshold
  // that lacks it. Neither is printed as null. The outlier score -0.0 keeps its sign in the text.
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

// Sets each optional metadata member and then compares only the metadata object. That object is
// the text up to the first line that closes a nested object at two spaces of indent.
TEST(DocumentJson, OptionalMetadata) {
  AnalysisOutput out = document({AlgorithmResults::Grouped{}});
  out.metadata.input_file = "app.log";
  out.metadata.budget_lines = 10;
  out.metadata.budget_applied = false;
  // NaN has no JSON spelling, so reduction_ratio must come out as null. The budget members then
  // follow it in the order shown.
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
  // An empty Grouped layout must still print its groups array as [] followed by a comma, because
  // the outliers member comes after it.
  EXPECT_NE(text.find(R"("groups": [],)"), std::string::npos);
}

}  // namespace
}  // namespace morvane
