/*
 * Tests MarkdownFormatter::format and its small helpers by comparing exact Markdown text. Each
 * document starts with a fixed heading, then a summary line giving the entry count, the main list
 * count with its unit, and the algorithm. A hint line may follow, and the body starts at the first
 * "## " heading. The summary tests cut the text at the first blank line after the heading, while
 * the layout tests use body_after_head() so each case states only its body. Builders make grouped,
 * outlier-focused, schema and path documents with fixed counts.
 */
#include "report/markdown.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// total_entries is 10, which fits the group builder's count of 4 at 40.0 percent.
AnalysisOutput grouped(std::vector<GroupOutput> groups, std::vector<OutlierOutput> outliers = {},
                       std::string algorithm = "template_extraction") {
  AnalysisOutput doc;
  doc.metadata.total_entries = 10;
  doc.metadata.algorithm = std::move(algorithm);
  doc.results.layout = AlgorithmResults::Grouped{std::move(groups), std::move(outliers)};
  return doc;
}

// Every group built here has count 4 at 40.0 percent, shown as "(4 entries, 40.0%)" in its
// heading, and the pattern "GET <NUM>".
GroupOutput group(std::string name, std::vector<SampleEntry> samples = {},
                  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {}) {
  GroupOutput g;
  g.id = "group_0";
  g.name = std::move(name);
  g.pattern = "GET <NUM>";
  g.count = 4;
  g.percentage = 40.0;
  g.samples = std::move(samples);
  g.line_ranges = std::move(ranges);
  return g;
}

// Each sample carries the single line number 1, which no expected body shows.
SampleEntry sample(std::string content, TextListMap vars = {}) { return {std::move(content), {1}, std::move(vars)}; }

// Falls back to the whole text when there is no "## " heading.
std::string body_after_head(const std::string& text) {
  const std::size_t at = text.find("## ");
  return at == std::string::npos ? text : text.substr(at);
}

TEST(MarkdownFormatter, Pieces) {
  // A range of one line prints as that single number, and a longer range prints as first-last.
  EXPECT_EQ(format_line_range(7, 7), "7");
  EXPECT_EQ(format_line_range(3, 5), "3-5");
  // Each value is wrapped in backticks, so an empty value becomes a bare pair of backticks.
  EXPECT_EQ(backtick_quote({"a", ""}), (std::vector<std::string>{"`a`", "``"}));
  // distinct_samples() keeps the first sample of each content, in order, and returns pointers into
  // the given vector. Here that gives x, y and z from positions 0, 1 and 3.
  const std::vector<SampleEntry> samples = {sample("x"), sample("y"), sample("x"), sample("z")};
  const auto distinct = distinct_samples(samples);
  ASSERT_EQ(distinct.size(), 3u);
  EXPECT_EQ(distinct[0], &samples[0]);
  EXPECT_EQ(distinct[1], &samples[1]);
  EXPECT_EQ(distinct[2], &samples[3]);
}

// Counts above 999 get comma thousands separators, and both units turn singular at exactly 1. Two
// spaces come before the algorithm in parentheses. The budget note follows only when budget_lines
// is set and budget_applied is true.
TEST(MarkdownFormatter, SummaryLine) {
  const struct {
    std::uint64_t total;
    std::size_t groups;
    std::optional<std::uint64_t> budget_lines;
    std::optional<bool> budget_applied;
    const char* line;
  } cases[] = {
      {1, 1, {}, {}, "1 entry \u2192 1 group  (template_extraction)"},
      {0, 0, {}, {}, "0 entries \u2192 0 groups  (template_extraction)"},
      {999, 2, {}, {}, "999 entries \u2192 2 groups  (template_extraction)"},
      {1000, 2, {}, {}, "1,000 entries \u2192 2 groups  (template_extraction)"},
      {999999, 2, {}, {}, "999,999 entries \u2192 2 groups  (template_extraction)"},
      {1234567, 5, 40, true, "1,234,567 entries \u2192 5 groups  (template_extraction)  [budget: 40 lines]"},
      {1234, 5, {}, true, "1,234 entries \u2192 5 groups  (template_extraction)"},
      {1234, 5, 40, false, "1,234 entries \u2192 5 groups  (template_extraction)"},
  };
  for (const auto& c : cases) {
    AnalysisOutput doc = grouped(std::vector<GroupOutput>(c.groups, group("g")));
    doc.metadata.total_entries = c.total;
    doc.metadata.budget_lines = c.budget_lines;
    doc.metadata.budget_applied = c.budget_applied;
    const std::string text = MarkdownFormatter::format(doc);
    // 18 is the length of "# morvane output\n\n", so the search skips the heading's own blank line
    // and stops after the summary line and its blank line.
    EXPECT_EQ(text.substr(0, text.find("\n\n", 18) + 2), std::string("# morvane output\n\n") + c.line + "\n\n");
  }
}

// A hint line appears above 30 items for groups, schemas and patterns. Its wording is the same in
// all three and always says groups. There is no hint for 31 outliers. Units turn singular at
// exactly 1.
TEST(MarkdownFormatter, UnitsAndHintPerLayout) {
  const std::string hint = "> 31 groups; consider adding `| top(20)` to your pipeline\n\n";
  auto head = [](const AnalysisOutput& doc) {
    const std::string text = MarkdownFormatter::format(doc);
    return text.substr(0, text.find("## "));
  };
  AnalysisOutput doc;
  doc.metadata.total_entries = 40;
  doc.metadata.algorithm = "a";

  doc.results.layout = AlgorithmResults::Grouped{std::vector<GroupOutput>(30), {}};
  EXPECT_EQ(head(doc), "# morvane output\n\n40 entries \u2192 30 groups  (a)\n\n");
  doc.results.layout = AlgorithmResults::Grouped{std::vector<GroupOutput>(31), {}};
  EXPECT_EQ(head(doc), "# morvane output\n\n40 entries \u2192 31 groups  (a)\n\n" + hint);
  doc.results.layout = AlgorithmResults::SchemaGrouped{std::vector<SchemaGroupOutput>(31), {}};
  EXPECT_EQ(head(doc), "# morvane output\n\n40 entries \u2192 31 schemas  (a)\n\n" + hint);
  doc.results.layout = AlgorithmResults::PathGrouped{std::vector<PathPatternOutput>(31), {}};
  EXPECT_EQ(head(doc), "# morvane output\n\n40 entries \u2192 31 patterns  (a)\n\n" + hint);
  doc.results.layout = AlgorithmResults::OutlierFocused{{}, std::vector<OutlierOutput>(31)};
  EXPECT_EQ(head(doc), "# morvane output\n\n40 entries \u2192 31 outliers  (a)\n\n");
  doc.results.layout = AlgorithmResults::OutlierFocused{{}, std::vector<OutlierOutput>(1)};
  EXPECT_EQ(head(doc), "# morvane output\n\n40 entries \u2192 1 outlier  (a)\n\n");
  doc.results.layout = AlgorithmResults::SchemaGrouped{std::vector<SchemaGroupOutput>(1), {}};
  EXPECT_EQ(head(doc), "# morvane output\n\n40 entries \u2192 1 schema  (a)\n\n");
  doc.results.layout = AlgorithmResults::PathGrouped{std::vector<PathPatternOutput>(1), {}};
  EXPECT_EQ(head(doc), "# morvane output\n\n40 entries \u2192 1 pattern  (a)\n\n");
}

// A group body gives the heading, then a fenced pattern unless the algorithm is
// edit_distance_clustering, then line ranges, then samples. With four or more ranges only the
// first three are shown, followed by the total line count over all ranges: 2 + 1 + 1 + 1 = 5.
TEST(MarkdownFormatter, GroupedLayout) {
  // var_1 has one value, so it is printed with "(constant)". var_2 has none, so its line ends
  // right after the colon.
  const TextListMap vars = {{"var_0", {"1", "2"}}, {"var_1", {"x"}}, {"var_2", {}}};
  // One distinct sample prints under "Sample entry" together with its variables. Identical samples
  // give the sample count, or say entries when that count equals the group's (3 against 4 here).
  // Several distinct samples print without variables, three at most, then a count of the rest: a,
  // b, c, d and e show three plus "+ 2 more".
  const struct {
    const char* what;
    AnalysisOutput doc;
    std::string body;
  } cases[] = {
      {"no samples, no ranges", grouped({group("G")}),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n**Pattern**:\n```\nGET <NUM>\n```\n\n\n"},
      {"edit-distance clusters have no pattern block", grouped({group("G")}, {}, "edit_distance_clustering"),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n\n"},
      {"three ranges, no total", grouped({group("G", {}, {{1, 2}, {5, 5}, {9, 9}})}),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n**Pattern**:\n```\nGET <NUM>\n```\n\n"
       "**Line ranges**: 1-2, 5, 9\n\n\n"},
      {"four ranges with the total over all", grouped({group("G", {}, {{1, 2}, {5, 5}, {9, 9}, {12, 12}})}),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n**Pattern**:\n```\nGET <NUM>\n```\n\n"
       "**Line ranges**: 1-2, 5, 9  (\u2026 5 total lines)\n\n\n"},
      {"one sample with variables", grouped({group("G", {sample("GET 1", vars)})}),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n**Pattern**:\n```\nGET <NUM>\n```\n\n"
       "**Sample entry**:\n```\nGET 1\n```\n\n**Variable values**:\n- `var_0`: `1`, `2`\n"
       "- `var_1`: `x` (constant)\n- `var_2`: \n\n"},
      {"identical samples of fewer entries than the group's count",
       grouped({group("G", {sample("same"), sample("same"), sample("same")})}),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n**Pattern**:\n```\nGET <NUM>\n```\n\n"
       "**Sample entry**:\n```\nsame\n```\n  (all 3 samples identical)\n\n"},
      {"identical samples of every entry give the group's count",
       grouped({group("G", {sample("same"), sample("same"), sample("same"), sample("same")})}),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n**Pattern**:\n```\nGET <NUM>\n```\n\n"
       "**Sample entry**:\n```\nsame\n```\n  (all 4 entries identical)\n\n"},
      {"two distinct samples, variables not printed", grouped({group("G", {sample("a", vars), sample("b", vars)})}),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n**Pattern**:\n```\nGET <NUM>\n```\n\n"
       "**Sample entries**:\n\n*Sample 1*:\n```\na\n```\n\n*Sample 2*:\n```\nb\n```\n\n\n"},
      {"more than three distinct",
       grouped({group("G", {sample("a"), sample("b"), sample("a"), sample("c"), sample("d"), sample("e")})}),
       "## Pattern Groups\n\n### G (4 entries, 40.0%)\n\n**Pattern**:\n```\nGET <NUM>\n```\n\n"
       "**Sample entries**:\n\n*Sample 1*:\n```\na\n```\n\n*Sample 2*:\n```\nb\n```\n\n"
       "*Sample 3*:\n```\nc\n```\n\n  (+ 2 more distinct)\n\n"},
      {"outliers with scores; texts unescaped", grouped({}, {{"outlier_0", "x `#`\ny", 7, "rare_pattern", 0.1}}),
       "## Pattern Groups\n\n## Outliers\n\nRare patterns that appear only once:\n\n"
       "### outlier_0 (Line 7)\n\n- **Reason**: rare_pattern\n- **Score**: 0.100000\n\n```\nx `#`\ny\n```\n\n"},
  };
  // Outliers print their line, reason and score to six decimals (0.1 as 0.100000). Their content
  // goes in a fence as it is, backticks and newline included. An empty group list still prints its
  // own heading.
  for (const auto& c : cases) EXPECT_EQ(body_after_head(MarkdownFormatter::format(c.doc)), c.body) << c.what;
}

AnalysisOutput outlier_focused(BaselineOutput baseline, std::vector<OutlierOutput> outliers) {
  AnalysisOutput doc;
  doc.metadata.algorithm = "ngram_outlier_detection";
  doc.results.layout = AlgorithmResults::OutlierFocused{std::move(baseline), std::move(outliers)};
  return doc;
}

// The baseline shows its description and normal count with a one-decimal percent. Common features,
// in backticks, and the detection block appear only when present. Numbers in that block have six
// decimals, e.g. 0.33336666666666664 as 0.333367. An auto threshold adds the score range when
// stats exist, and a user threshold says user-specified. With no outliers a fixed sentence
// replaces the list.
TEST(MarkdownFormatter, OutlierFocusedLayout) {
  BaselineOutput plain{"Most entries share common patterns", 8, 80.0, {}, {}};
  BaselineOutput full = plain;
  full.common_features = {"'a b' (3x)", "'c d' (2x)"};
  full.threshold = ThresholdInfo{0.33336666666666664, true, ScoreStatsOutput{0.25, 1.0, 0.5555555555555555, 0.5}};
  BaselineOutput user = plain;
  user.threshold = ThresholdInfo{0.5, false, {}};
  const struct {
    const char* what;
    AnalysisOutput doc;
    std::string body;
  } cases[] = {
      {"no outliers", outlier_focused(plain, {}),
       "## Baseline\n\nMost entries share common patterns\n\n- **Normal entries**: 8 (80.0%)\n\n"
       "## Outliers\n\nNo outliers detected.\n\n"},
      {"features, auto threshold with stats, one outlier",
       outlier_focused(full, {{"outlier_0", "odd", 3, "rare n-grams", 0.25}}),
       "## Baseline\n\nMost entries share common patterns\n\n- **Normal entries**: 8 (80.0%)\n\n"
       "**Common features**:\n- `'a b' (3x)`\n- `'c d' (2x)`\n\n**Outlier detection**:\n"
       "- Threshold: 0.333367 (auto-detected for bottom ~5%)\n"
       "- Score range: 0.250000 to 1.000000 (mean: 0.555556, median: 0.500000)\n\n"
       "## Outliers\n\n1 entries with unusual patterns:\n\n### outlier_0 (Line 3)\n\n"
       "- **Reason**: rare n-grams\n- **Score**: 0.250000\n\n```\nodd\n```\n\n"},
      {"user threshold without stats", outlier_focused(user, {}),
       "## Baseline\n\nMost entries share common patterns\n\n- **Normal entries**: 8 (80.0%)\n\n"
       "**Outlier detection**:\n- Threshold: 0.500000 (user-specified)\n\n## Outliers\n\nNo outliers detected.\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(body_after_head(MarkdownFormatter::format(c.doc)), c.body) << c.what;
}

// Each non-empty sample list prints as backticked values, and empty lists are skipped. When every
// list is empty only the "Sample values" heading stays, and an empty map drops the block. Schema
// outliers show Entry instead of Line, have no score, and put their content in a json fence.
TEST(MarkdownFormatter, SchemaGroupedLayout) {
  auto doc_of = [](std::vector<SchemaGroupOutput> schemas, std::vector<OutlierOutput> outliers) {
    AnalysisOutput doc;
    doc.metadata.algorithm = "schema_clustering";
    doc.results.layout = AlgorithmResults::SchemaGrouped{std::move(schemas), std::move(outliers)};
    return doc;
  };
  SchemaGroupOutput s{"schema_0", "a, b", "{ a: number, b: string }",     {"a", "b"},
                      3,          75.0,   {{"a", {"1", "2"}}, {"b", {}}}, {0, 1, 2}};
  SchemaGroupOutput empty_lists = s;
  empty_lists.sample_values = {{"a", {}}};
  SchemaGroupOutput no_map = s;
  no_map.sample_values = {};
  const std::string heading = "### a, b (3 entries, 75.0%)\n\n**Schema**:\n```\n{ a: number, b: string }\n```\n\n";
  const struct {
    const char* what;
    AnalysisOutput doc;
    std::string body;
  } cases[] = {
      {"no schemas", doc_of({}, {}), "## Schema Groups\n\n"},
      {"sample values, empty list skipped", doc_of({s}, {}),
       "## Schema Groups\n\n" + heading + "**Sample values**:\n- `a`: `1`, `2`\n\n"},
      {"all lists empty keeps the heading", doc_of({empty_lists}, {}),
       "## Schema Groups\n\n" + heading + "**Sample values**:\n\n"},
      {"empty map prints no block", doc_of({no_map}, {}), "## Schema Groups\n\n" + heading},
      {"outliers without score", doc_of({}, {{"outlier_0", "{\n  \"z\": 1\n}", 4, "unique_schema", 1.0}}),
       "## Schema Groups\n\n## Outliers\n\n1 entries with unique schemas:\n\n### outlier_0 (Entry 4)\n\n"
       "- **Reason**: unique_schema\n\n```json\n{\n  \"z\": 1\n}\n```\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(body_after_head(MarkdownFormatter::format(c.doc)), c.body) << c.what;
}

// Patterns show their object count, the paths they appear at and their sample values. Singletons
// list only id and reason, so their content is not printed. With no patterns a fixed sentence
// replaces the list.
TEST(MarkdownFormatter, PathGroupedLayout) {
  auto doc_of = [](std::vector<PathPatternOutput> patterns, std::vector<OutlierOutput> singletons) {
    AnalysisOutput doc;
    doc.metadata.algorithm = "subtree";
    doc.results.layout = AlgorithmResults::PathGrouped{std::move(patterns), std::move(singletons)};
    return doc;
  };
  PathPatternOutput p{"pattern_0", "{ id: number }", {"id"}, 2, 50.0, {"$[*]", "$[*].user"}, {{"id", {"1", "2"}}}};
  const struct {
    const char* what;
    AnalysisOutput doc;
    std::string body;
  } cases[] = {
      {"no patterns", doc_of({}, {}), "## Subtree Patterns\n\nNo repeated structural patterns found.\n\n"},
      {"pattern and singletons without content",
       doc_of({p}, {{"singleton_0", "{\"secret\":1}", 0, "unique_schema at $.x", 1.0}}),
       "## Subtree Patterns\n\n### Pattern pattern_0 (2 objects, 50.0%)\n\n**Schema**:\n```\n{ id: number }\n```\n\n"
       "**Appears at**:\n- `$[*]`\n- `$[*].user`\n\n**Sample values**:\n- `id`: `1`, `2`\n\n"
       "## Singletons\n\nObjects with a unique schema (appeared only once):\n\n"
       "- **singleton_0**: unique_schema at $.x\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(body_after_head(MarkdownFormatter::format(c.doc)), c.body) << c.what;
}

}  // namespace
}  // namespace morvane
