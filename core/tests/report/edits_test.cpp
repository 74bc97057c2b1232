/*
 * Tests the two in-place edits on a report document. apply_top trims each layout's main list and
 * records the trim in metadata, and apply_label renames schemas and path patterns from a sample
 * field. document() sets only the summary, so each test can check that the edits leave the summary
 * as it was. with_main_list() and list_sizes() let one table of cases run over all four layouts.
 */
#include "report/edits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "report/document_json.h"

namespace morvane {
namespace {

// A document of the given layout; the edits must leave its summary as it is.
AnalysisOutput document(AlgorithmResults results) {
  AnalysisOutput out;
  out.summary = {2, 1, 2};
  out.results = std::move(results);
  return out;
}

// layout 0 to 3 picks grouped, outlier-focused, schema or path. The three layouts with a second
// list get exactly one outlier there, so an untouched second list reads size 1.
AnalysisOutput with_main_list(std::size_t n, int layout) {
  AlgorithmResults results;
  switch (layout) {
    case 0: results.layout = AlgorithmResults::Grouped{std::vector<GroupOutput>(n), {OutlierOutput{}}}; break;
    case 1: results.layout = AlgorithmResults::OutlierFocused{{}, std::vector<OutlierOutput>(n)}; break;
    case 2:
      results.layout = AlgorithmResults::SchemaGrouped{std::vector<SchemaGroupOutput>(n), {OutlierOutput{}}};
      break;
    case 3: results.layout = AlgorithmResults::PathGrouped{std::vector<PathPatternOutput>(n), {OutlierOutput{}}}; break;
  }
  return document(std::move(results));
}

// The outlier-focused layout has no second list, so its second size is reported as 0.
std::pair<std::size_t, std::size_t> list_sizes(const AnalysisOutput& out) {
  return std::visit(
      [](const auto& r) -> std::pair<std::size_t, std::size_t> {
        using Layout = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<Layout, AlgorithmResults::Grouped>) return {r.groups.size(), r.outliers.size()};
        if constexpr (std::is_same_v<Layout, AlgorithmResults::OutlierFocused>) return {r.outliers.size(), 0};
        if constexpr (std::is_same_v<Layout, AlgorithmResults::SchemaGrouped>)
          return {r.schemas.size(), r.outliers.size()};
        if constexpr (std::is_same_v<Layout, AlgorithmResults::PathGrouped>)
          return {r.patterns.size(), r.singletons.size()};
      },
      out.results.layout);
}

TEST(ApplyTop, TrimsOnlyTheMainList) {
  struct Case {
    std::size_t items;
    std::uint64_t n;
    std::size_t kept;
    std::optional<bool> budget_applied;
  };
  // For example, 3 items with n = 2 keep 2 and set budget_applied, and n = 0 removes all 3. With 0
  // items and n = 0 nothing is removed, so the flag stays absent.
  const Case cases[] = {
      {3, 3, 3, std::nullopt},  // nothing removed: budget_applied stays absent
      {3, 5, 3, std::nullopt}, {3, 2, 2, true}, {3, 0, 0, true}, {0, 0, 0, std::nullopt},
  };
  for (int layout = 0; layout < 4; ++layout) {
    for (const Case& c : cases) {
      AnalysisOutput out = with_main_list(c.items, layout);
      apply_top(out, c.n);
      const auto [main, second] = list_sizes(out);
      EXPECT_EQ(main, c.kept) << layout << " " << c.items << " " << c.n;
      EXPECT_EQ(second, layout == 1 ? 0u : 1u) << layout;
      EXPECT_EQ(out.metadata.budget_applied, c.budget_applied) << layout << " " << c.items << " " << c.n;
      // budget_lines is left absent by apply_top in every case here; only budget_applied changes.
      EXPECT_EQ(out.metadata.budget_lines, std::nullopt);
      EXPECT_EQ(out.summary.unique_patterns, 2u);
    }
  }
  // An earlier "false" from the budget becomes true once items go.
  AnalysisOutput out = with_main_list(2, 0);
  out.metadata.budget_applied = false;
  // Two items with n = 2 removes nothing, so the earlier false is kept.
  apply_top(out, 2);
  EXPECT_EQ(out.metadata.budget_applied, false);
  apply_top(out, 1);
  EXPECT_EQ(out.metadata.budget_applied, true);
}

// The field's first sample value replaces a schema's name or a pattern's schema_description. An
// empty list, or a key that is not present, leaves both unchanged. Keys must match byte for byte.
TEST(ApplyLabel, RenamesByFirstSampleValue) {
  const TextListMap samples = {{"other", {"o"}}, {"kind", {"first", "second"}}, {"empty", {}}};
  AlgorithmResults::SchemaGrouped schemas;
  schemas.schemas.push_back({"schema_0", "old", "desc", {}, 1, 0.0, samples, {}});
  // A schema without sample values keeps its name in every case.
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

  // The grouped layout is checked through its whole JSON text and must stay unchanged, even though
  // its sample holds the field.
  AlgorithmResults::Grouped grouped;
  grouped.groups.push_back({"group_0", "old", "p", 1, 0.0, {{"c", {1}, samples}}, {}});
  AnalysisOutput g = document({grouped});
  const std::string before = to_json(g);
  apply_label(g, "kind");
  EXPECT_EQ(to_json(g), before);
}

}  // namespace
}  // namespace morvane
