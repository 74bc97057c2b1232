/*
 * Tests cost_preview, which turns a document of any layout into per-field token estimates, and its
 * text and JSON forms. From the expected numbers: each field's tokens are its bytes divided by 4
 * and rounded up, and its pct is its share of all measured bytes. Rows above 20 percent are noise
 * candidates. The suggestion lists del arguments, from path_to_del_arg, for candidates whose key a
 * path can write, and subtracts every candidate's tokens from the estimate. A warning replaces the
 * suggestion when singletons dominate a large estimate. The helpers build PathGrouped and
 * SchemaGrouped documents from sample values.
 */
#include "report/cost_preview.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Forty box-drawing characters and a newline: the rule printed under the estimate line.
const std::string RULE = [] {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "\u2500";
  return s + "\n";
}();

const std::string WARNING_TEXT =
    "The root is a single JSON object \u2014 cost preview is not useful without a path selector.\n"
    "Run `--discover` first to identify the array field, then:\n"
    "morvane --cost-preview '.ARRAY_FIELD[]' FILE";

// Only the content of an outlier is measured, so the other fields are left at their defaults.
OutlierOutput outlier(std::string content) {
  OutlierOutput o;
  o.content = std::move(content);
  return o;
}

struct PatternSpec {
  std::vector<std::string> paths;
  TextListMap sample_values;
};

// Each PatternSpec becomes one path pattern with its paths and sample values. Each singleton text
// becomes an entry in the singletons list, which is measured under "(singletons)".
AnalysisOutput path_grouped(const std::vector<PatternSpec>& patterns, std::vector<std::string> singletons = {}) {
  AlgorithmResults::PathGrouped r;
  for (const PatternSpec& p : patterns) {
    PathPatternOutput& out = r.patterns.emplace_back();
    out.paths = p.paths;
    out.sample_values = p.sample_values;
  }
  for (std::string& s : singletons) r.singletons.push_back(outlier(std::move(s)));
  AnalysisOutput doc;
  doc.results.layout = std::move(r);
  return doc;
}

AnalysisOutput schema_grouped(const TextListMap& sample_values) {
  AlgorithmResults::SchemaGrouped r;
  r.schemas.emplace_back().sample_values = sample_values;
  AnalysisOutput doc;
  doc.results.layout = std::move(r);
  return doc;
}

// One pattern under $[*] whose keys hold one value of the given size each.
AnalysisOutput sized_fields(const std::vector<std::pair<std::string, std::size_t>>& sizes,
                            std::size_t singleton_bytes = 0) {
  TextListMap values;
  for (const auto& [key, n] : sizes) values.push_back({key, {std::string(n, 'x')}});
  std::vector<std::string> singletons;
  if (singleton_bytes > 0) singletons.push_back(std::string(singleton_bytes, 's'));
  return path_grouped({{{"$[*]"}, values}}, singletons);
}

struct Row {
  std::string path;
  std::uint64_t tokens;
  float pct;
  std::optional<std::string> note = std::nullopt;
};

// pct is compared with exact float equality, so expected values such as 30.000002f spell out float
// rounding.
void expect_fields(const CostPreviewOutput& report, const std::vector<Row>& rows) {
  ASSERT_EQ(report.fields.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(report.fields[i].path, rows[i].path) << i;
    EXPECT_EQ(report.fields[i].tokens, rows[i].tokens) << rows[i].path;
    EXPECT_EQ(report.fields[i].pct, rows[i].pct) << rows[i].path;
    EXPECT_EQ(report.fields[i].note, rows[i].note) << rows[i].path;
  }
}

// The argument runs from "$[*]" up to the first inner "[*]": ".items" for "$[*].items[*].sku". It
// needs "$[*]" as the prefix and a non-empty key, so the root itself, "$." paths and pseudo-paths
// give none.
TEST(PathToDelArg, Table) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"$[*].message", ".message"},
      {"$[*].user.email", ".user.email"},
      {"$[*].items[*].sku", ".items"},
      {"$[*].a.[*].b", ".a"},
      {"$[*]x", ".x"},
      {"$[*][*].x", std::nullopt},
      {"$[*]", std::nullopt},
      {"$[*].", std::nullopt},
      {"$.config.port", std::nullopt},
      {"(singletons)", std::nullopt},
      {"", std::nullopt},
      {"$[*]..[*]", std::nullopt},
  };
  for (const auto& [path, arg] : cases) EXPECT_EQ(path_to_del_arg(path), arg) << path;
}

TEST(CostPreview, WorkedExampleInEveryForm) {
  const CostPreviewOutput report =
      cost_preview(path_grouped({{{"$[*]"}, {{"message", {std::string(5000, 'm')}}}},
                                 {{"$[*].tags[*]"}, {{"name", {std::string(1000, 'n'), std::string(2000, 'n')}}}}},
                                {std::string(1500, 's'), std::string(500, 's')}));
  // 5000, 3000 and 2000 bytes give 1250, 750 and 500 tokens. The estimate 2500 minus the two field
  // candidates leaves ~500. "(singletons)" is a candidate at 20 percent? No: exactly 20.0 is not
  // above the line, so it carries no mark.
  EXPECT_EQ(report.estimated_tokens, 2500u);
  expect_fields(report,
                {{"$[*].message", 1250, 50.0f}, {"$[*].tags[*].name", 750, 30.000002f}, {"(singletons)", 500, 20.0f}});
  EXPECT_EQ(report.suggestion, "del(.message, .tags) \u2192 ~500 tokens");
  EXPECT_EQ(report.warning, std::nullopt);

  // Paths are padded to the longest, followed by two spaces and a six-wide token count.
  EXPECT_EQ(report.to_markdown(), "Estimated output: ~2500 tokens\n" + RULE +
                                      "$[*].message         1250 tokens  ( 50%)  \u2190 noise candidate\n"
                                      "$[*].tags[*].name     750 tokens  ( 30%)  \u2190 noise candidate\n"
                                      "(singletons)          500 tokens  ( 20%)\n"
                                      "Suggested: del(.message, .tags) \u2192 ~500 tokens\n");
  // JSON omits warning and note when they are unset.
  EXPECT_EQ(to_json(report),
            "{\n"
            "  \"estimated_tokens\": 2500,\n"
            "  \"fields\": [\n"
            "    {\n"
            "      \"path\": \"$[*].message\",\n"
            "      \"tokens\": 1250,\n"
            "      \"pct\": 50.0\n"
            "    },\n"
            "    {\n"
            "      \"path\": \"$[*].tags[*].name\",\n"
            "      \"tokens\": 750,\n"
            "      \"pct\": 30.000002\n"
            "    },\n"
            "    {\n"
            "      \"path\": \"(singletons)\",\n"
            "      \"tokens\": 500,\n"
            "      \"pct\": 20.0\n"
            "    }\n"
            "  ],\n"
            "  \"suggestion\": \"del(.message, .tags) \u2192 ~500 tokens\"\n"
            "}");
}

// Each of the four layouts gives 0 tokens, an empty field list and "No fields found." in the text
// form.
TEST(CostPreview, EmptyDocumentOfEveryLayout) {
  std::vector<AnalysisOutput> docs(4);
  docs[0].results.layout = AlgorithmResults::Grouped{};
  docs[1].results.layout = AlgorithmResults::OutlierFocused{};
  docs[2].results.layout = AlgorithmResults::SchemaGrouped{};
  docs[3].results.layout = AlgorithmResults::PathGrouped{};
  for (const AnalysisOutput& doc : docs) {
    const CostPreviewOutput report = cost_preview(doc);
    EXPECT_EQ(report.estimated_tokens, 0u);
    EXPECT_TRUE(report.fields.empty());
    EXPECT_EQ(report.to_markdown(), "Estimated output: ~0 tokens\n" + RULE + "No fields found.\n");
    EXPECT_EQ(to_json(report), "{\n  \"estimated_tokens\": 0,\n  \"fields\": []\n}");
  }
}

TEST(CostPreview, MeasuresGroupedRecordsAndKeepsZeroSizedPaths) {
  AlgorithmResults::Grouped r;
  GroupOutput& g = r.groups.emplace_back();
  g.pattern = "";
  g.samples.push_back({.content = "", .line_numbers = {1}, .variable_values = {{"var_0", {}}}});
  GroupOutput& h = r.groups.emplace_back();
  h.pattern = "user <*> in";  // 11 bytes
  h.name = "ignored name";
  h.samples.push_back({.content = "user bob in", .line_numbers = {2}, .variable_values = {{"var_0", {"bob"}}}});
  r.outliers.push_back({.id = "outlier_0", .content = "", .line_number = 3, .reason = "r", .score = 1.0});
  AnalysisOutput doc;
  doc.results.layout = std::move(r);

  const CostPreviewOutput report = cost_preview(doc);
  // The patterns and the non-empty content are 11 bytes each and "bob" is 3, making 25 bytes. That
  // is 7 tokens when rounded up, and the pct values 44, 44 and 12 are byte shares of 25.
  EXPECT_EQ(report.estimated_tokens, 7u);  // 11 + 11 + 3 bytes
  expect_fields(report, {{"content", 3, 44.0f}, {"pattern", 3, 44.0f}, {"var_0", 1, 12.0f}});
  EXPECT_EQ(report.suggestion, std::nullopt);  // never for text layouts
  EXPECT_EQ(report.to_markdown(), "Estimated output: ~7 tokens\n" + RULE +
                                      "content       3 tokens  ( 44%)  \u2190 noise candidate\n"
                                      "pattern       3 tokens  ( 44%)  \u2190 noise candidate\n"
                                      "var_0         1 tokens  ( 12%)\n");

  // Every amount 0: the paths still appear, every pct is 0.
  AlgorithmResults::Grouped zero;
  zero.groups.emplace_back().samples.push_back({.content = "", .line_numbers = {1}, .variable_values = {}});
  AnalysisOutput zero_doc;
  zero_doc.results.layout = std::move(zero);
  // Fields met in a record appear even with no bytes, and a zero total gives pct 0 rather than a
  // division by zero.
  expect_fields(cost_preview(zero_doc), {{"content", 0, 0.0f}, {"pattern", 0, 0.0f}});
}

TEST(CostPreview, PathsCreatedOnlyAboveZero) {
  AlgorithmResults::OutlierFocused empty;
  empty.baseline.common_features = {"", ""};
  empty.outliers.push_back(outlier(""));
  AnalysisOutput empty_doc;
  empty_doc.results.layout = std::move(empty);
  // Unlike grouped records, these layouts add a path only when it has bytes, so empty strings
  // leave no rows.
  EXPECT_TRUE(cost_preview(empty_doc).fields.empty());

  AlgorithmResults::OutlierFocused full;
  full.baseline.common_features = {"ab", "cd"};
  full.baseline.description = "not measured";
  full.outliers.push_back(outlier("x"));
  AnalysisOutput full_doc;
  full_doc.results.layout = std::move(full);
  // "ab" and "cd" make 4 of 5 bytes (80 percent) and "x" makes 1. The description is not counted.
  expect_fields(cost_preview(full_doc), {{"common_features", 1, 80.0f}, {"content", 1, 20.0f}});

  AlgorithmResults::SchemaGrouped schemas;
  schemas.schemas.emplace_back().sample_values = {{"id", {}}};
  schemas.schemas.emplace_back().sample_values = {{"id", {"12"}}, {"name", {"ab", "cd"}}};
  schemas.outliers.push_back(outlier(""));
  AnalysisOutput schema_doc;
  schema_doc.results.layout = std::move(schemas);
  const CostPreviewOutput report = cost_preview(schema_doc);
  // id measures "12" (2 bytes) and name measures 4, of 6 in all. Equal tokens put id before name
  // by path bytes.
  expect_fields(report, {{"id", 1, 33.333336f}, {"name", 1, 66.66667f}});
  // Bare keys give no del argument.
  EXPECT_EQ(report.suggestion, std::nullopt);
}

TEST(CostPreview, ThreeOneByteFieldsEachRoundUp) {
  // Three bytes in all round up to one token, while each field also rounds up to one.
  const CostPreviewOutput report = cost_preview(sized_fields({{"a", 1}, {"b", 1}, {"c", 1}}));
  EXPECT_EQ(report.estimated_tokens, 1u);
  expect_fields(report, {{"$[*].a", 1, 33.333336f}, {"$[*].b", 1, 33.333336f}, {"$[*].c", 1, 33.333336f}});
  // The candidates' tokens exceed the estimate: nothing remains.
  EXPECT_EQ(report.suggestion, "del(.a, .b, .c) \u2192 ~0 tokens");
}

TEST(CostPreview, SingleObjectWarningThresholds) {
  struct Case {
    std::size_t other_bytes;
    std::size_t singleton_bytes;
    bool warned;
  };
  // The cases show a warning only when the estimate is above 10000 tokens and the singletons' byte
  // share is above 0.9.
  const Case cases[] = {
      {0, 40000, false},     // 10000 tokens is not more than 10000
      {4000, 36001, true},   // share 0.9000025
      {5000, 45000, false},  // share exactly 0.9f
      {4000, 40000, true},
  };
  for (const Case& c : cases) {
    const CostPreviewOutput report = cost_preview(sized_fields({{"big", c.other_bytes}}, c.singleton_bytes));
    EXPECT_EQ(report.warning.has_value(), c.warned) << c.singleton_bytes;
    if (c.warned) {
      EXPECT_EQ(*report.warning, WARNING_TEXT);
      EXPECT_EQ(report.suggestion, std::nullopt);
      EXPECT_TRUE(report.to_markdown().starts_with("\u26A0  " + WARNING_TEXT + "\n\nEstimated output: ~"));
    }
  }
  // Without the warning the same shape does suggest.
  const CostPreviewOutput suggested = cost_preview(sized_fields({{"big", 8000}}, 32000));
  EXPECT_EQ(suggested.warning, std::nullopt);
  EXPECT_EQ(suggested.suggestion, std::nullopt);  // 20.0 exactly is no candidate
  // 8001 bytes make "big" a candidate: 10001 - 2001 = 8000 tokens left.
  const CostPreviewOutput just_above = cost_preview(sized_fields({{"big", 8001}}, 32000));
  EXPECT_EQ(just_above.suggestion, "del(.big) \u2192 ~8000 tokens");
}

TEST(CostPreview, WarningAndSuggestionInJson) {
  // Only singletons: 40004 bytes is 10001 tokens at 100 percent, so the warning is set and the
  // suggestion is left out. Newlines in the warning are escaped in JSON.
  const CostPreviewOutput report = cost_preview(sized_fields({}, 40004));
  EXPECT_EQ(to_json(report),
            "{\n"
            "  \"estimated_tokens\": 10001,\n"
            "  \"fields\": [\n"
            "    {\n"
            "      \"path\": \"(singletons)\",\n"
            "      \"tokens\": 10001,\n"
            "      \"pct\": 100.0\n"
            "    }\n"
            "  ],\n"
            "  \"warning\": \"The root is a single JSON object \u2014 cost preview is not useful without a path "
            "selector.\\nRun `--discover` first to identify the array field, then:\\nmorvane --cost-preview "
            "'.ARRAY_FIELD[]' FILE\"\n"
            "}");
  EXPECT_EQ(report.to_markdown(), "\u26A0  " + WARNING_TEXT + "\n\nEstimated output: ~10001 tokens\n" + RULE +
                                      "(singletons)   10001 tokens  (100%)  \u2190 noise candidate\n");
}

TEST(CostPreview, NumericOffsetsNote) {
  struct Case {
    std::vector<std::string> values;
    bool noted;
  };
  // A value is noted when it is a bracketed list of non-negative integers separated by commas and
  // spaces, trimmed of outer whitespace. Every value must qualify, and no values means no note.
  const Case cases[] = {
      {{"[1, 2, 3]"}, true}, {{" [7] \u3000"}, true}, {{"[]"}, true},   {{"[1,2]", "[3]"}, true},
      {{"[1.5]"}, false},    {{"[-1]"}, false},       {{"[a]"}, false}, {{"[1,\t2]"}, false},
      {{"[1]", "x"}, false}, {{"["}, false},          {{}, false},
  };
  for (const Case& c : cases) {
    const CostPreviewOutput report = cost_preview(path_grouped({{{"$.doc"}, {{"offsets", c.values}}}}));
    ASSERT_EQ(report.fields.size(), 1u);
    EXPECT_EQ(report.fields[0].note.has_value(), c.noted) << testing::PrintToString(c.values);
  }

  // A later pattern with other values under the same path keeps the note,
  // and the note marks the row whatever its share.
  const CostPreviewOutput report = cost_preview(path_grouped({{{"$[*]"}, {{"pos", {"[1]"}}}},
                                                              {{"$[*]"}, {{"pos", {"abc"}}}},
                                                              {{"$[*]"}, {{"text", {std::string(100, 't')}}}}}));
  // pos measures 3 + 3 bytes and text 100, of 106. The note from the first pattern stays after
  // "abc" and takes the place of the candidate mark on a 5.66 percent row.
  expect_fields(report, {{"$[*].text", 25, 94.33962f}, {"$[*].pos", 2, 5.6603775f, "numeric offsets (visual noise)"}});
  EXPECT_EQ(report.to_markdown(), "Estimated output: ~27 tokens\n" + RULE +
                                      "$[*].text      25 tokens  ( 94%)  \u2190 noise candidate\n"
                                      "$[*].pos        2 tokens  (  6%)  \u2190 numeric offsets (visual noise)\n"
                                      "Suggested: del(.text) \u2192 ~2 tokens\n");
  EXPECT_EQ(to_json(report),
            "{\n"
            "  \"estimated_tokens\": 27,\n"
            "  \"fields\": [\n"
            "    {\n"
            "      \"path\": \"$[*].text\",\n"
            "      \"tokens\": 25,\n"
            "      \"pct\": 94.33962\n"
            "    },\n"
            "    {\n"
            "      \"path\": \"$[*].pos\",\n"
            "      \"tokens\": 2,\n"
            "      \"pct\": 5.6603775,\n"
            "      \"note\": \"numeric offsets (visual noise)\"\n"
            "    }\n"
            "  ],\n"
            "  \"suggestion\": \"del(.text) \u2192 ~2 tokens\"\n"
            "}");
}

TEST(CostPreview, SuggestionRules) {
  struct Case {
    std::string name;
    AnalysisOutput doc;
    std::optional<std::string> suggestion;
  };
  std::vector<Case> cases;
  // Two candidates under one inner array give one argument; both are subtracted.
  cases.push_back(
      {"inner array",
       path_grouped({{{"$[*].items[*]"}, {{"sku", {std::string(400, 'a')}}, {"name", {std::string(400, 'b')}}}},
                     {{"$[*]"}, {{"id", {std::string(200, 'c')}}}}}),
       "del(.items) \u2192 ~50 tokens"});
  // A candidate without an argument is passed over but still subtracted.
  cases.push_back({"no argument",
                   path_grouped({{{"$.config"}, {{"port", {std::string(400, 'a')}}}},
                                 {{"$[*]"}, {{"msg", {std::string(400, 'b')}}}},
                                 {{"$[*]"}, {{"id", {std::string(200, 'c')}}}}}),
                   "del(.msg) \u2192 ~50 tokens"});
  // A pattern with no paths is measured under "$", which gives no argument.
  cases.push_back({"empty paths measure under $", path_grouped({{{}, {{"k", {"long enough"}}}}}), std::nullopt});
  cases.push_back({"only pseudo-field candidates", sized_fields({{"a", 10}}, 90), std::nullopt});
  cases.push_back({"schema key with bare name", schema_grouped({{"message", {std::string(100, 'm')}}}), std::nullopt});
  // The key "$[*].message" is not the key .message names, and no path can
  // write it.
  cases.push_back({"schema key beginning with $[*]",
                   schema_grouped({{"$[*].message", {std::string(100, 'm')}}, {"id", {"1"}}}), std::nullopt});
  for (const Case& c : cases) EXPECT_EQ(cost_preview(c.doc).suggestion, c.suggestion) << c.name;
}

TEST(CostPreview, SuggestsOnlyKeysAPathCanWrite) {
  // Every argument must parse in a del stage and remove the field it names:
  // a key that is not one identifier is passed over, and still subtracted.
  const std::string big(300, 'x');
  struct Case {
    std::string name;
    AnalysisOutput doc;
    std::optional<std::string> suggestion;
  };
  const Case cases[] = {
      {"dotted and hyphenated keys", sized_fields({{"my.key", 300}, {"user-agent", 300}, {"msg", 300}, {"id", 100}}),
       "del(.msg) \u2192 ~25 tokens"},
      {"a space, non-ASCII text, a leading digit",
       sized_fields({{"my key", 300}, {"caf\u00E9", 300}, {"138586341", 300}, {"id", 100}}), std::nullopt},
      {"a key that reads like an inner array", sized_fields({{"k[*]", 400}, {"id", 100}}), std::nullopt},
      {"a first path whose key is not one identifier",
       path_grouped({{{"$[*].user-agent"}, {{"name", {big}}}}, {{"$[*]"}, {{"id", {"1"}}}}}), std::nullopt},
      {"a sample key cut off at an inner array",
       path_grouped({{{"$[*].items[*]"}, {{"user-agent", {big}}}}, {{"$[*]"}, {{"id", {"1"}}}}}),
       "del(.items) \u2192 ~1 tokens"},
      // "$[*].a.b" is both the key "a.b" and the nested keys a and b: the
      // argument names the nested one.
      {"nested keys beside a dotted key",
       path_grouped({{{"$[*]"}, {{"a.b", {big}}}}, {{"$[*].a"}, {{"b", {big}}}}, {{"$[*]"}, {{"id", {"1"}}}}}),
       "del(.a.b) \u2192 ~1 tokens"},
  };
  for (const Case& c : cases) EXPECT_EQ(cost_preview(c.doc).suggestion, c.suggestion) << c.name;
}

TEST(CostPreview, EqualTokensOrderByPathBytes) {
  // a.b's 8 bytes make 2 tokens and lead. The one-token rest follow in byte order of their paths:
  // "$[*].a", "$[*].ab", "$[*].b".
  const CostPreviewOutput report = cost_preview(sized_fields({{"b", 4}, {"ab", 4}, {"a", 4}, {"a.b", 8}}));
  ASSERT_EQ(report.fields.size(), 4u);
  EXPECT_EQ(report.fields[0].path, "$[*].a.b");
  EXPECT_EQ(report.fields[1].path, "$[*].a");
  EXPECT_EQ(report.fields[2].path, "$[*].ab");
  EXPECT_EQ(report.fields[3].path, "$[*].b");
}

TEST(CostPreviewText, ColumnsAndRounding) {
  CostPreviewOutput report;
  report.estimated_tokens = 3;
  // The longest path is 5 bytes, so "ab" is padded to 5 columns, while "été" fills only 3.
  // Percentages round half to even: 12.5 gives 12, 13.5 gives 14 and 0.5 gives 0. The noise mark
  // needs more than 20.0.
  report.fields = {
      {.path = "\u00E9t\u00E9", .tokens = 1234567, .pct = 100.0f, .note = std::nullopt},  // 5 bytes, 3 characters
      {.path = "ab", .tokens = 1, .pct = 12.5f, .note = std::nullopt},
      {.path = "cd", .tokens = 1, .pct = 13.5f, .note = std::nullopt},
      {.path = "ef", .tokens = 1, .pct = 20.0f, .note = std::nullopt},
      {.path = "gh", .tokens = 1, .pct = 20.000002f, .note = std::nullopt},
      {.path = "ij", .tokens = 1, .pct = 0.5f, .note = std::nullopt},
      {.path = "kl", .tokens = 1, .pct = 99.5f, .note = std::nullopt},
  };
  report.suggestion = "del(.x) \u2192 ~1 tokens";
  EXPECT_EQ(report.to_markdown(), "Estimated output: ~3 tokens\n" + RULE +
                                      "\u00E9t\u00E9    1234567 tokens  (100%)  \u2190 noise candidate\n"
                                      "ab          1 tokens  ( 12%)\n"
                                      "cd          1 tokens  ( 14%)\n"
                                      "ef          1 tokens  ( 20%)\n"
                                      "gh          1 tokens  ( 20%)  \u2190 noise candidate\n"
                                      "ij          1 tokens  (  0%)\n"
                                      "kl          1 tokens  (100%)  \u2190 noise candidate\n"
                                      "Suggested: del(.x) \u2192 ~1 tokens\n");
}

TEST(CostPreviewText, PathWiderThanSixteenBits) {
  const std::string key(70000, 'k');
  // 8 and 4 bytes give 2 and 1 tokens of 3. Both are candidates, but only the ASCII key gets an
  // argument, which leaves ~0.
  const CostPreviewOutput report = cost_preview(sized_fields({{key, 8}, {"\u00E9", 4}}));
  const std::string wide = "$[*]." + key;
  // The short path is padded to the long one's byte length in characters:
  // its two-byte letter takes one column.
  EXPECT_EQ(report.to_markdown(), "Estimated output: ~3 tokens\n" + RULE + wide +
                                      "       2 tokens  ( 67%)  \u2190 noise candidate\n" + "$[*].\u00E9" +
                                      std::string(wide.size() - 6, ' ') +
                                      "       1 tokens  ( 33%)  \u2190 noise candidate\n" + "Suggested: del(." + key +
                                      ") \u2192 ~0 tokens\n");
}

}  // namespace
}  // namespace morvane
