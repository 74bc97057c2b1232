/*
 * These tests build a discovery report from JSON text through the `discovered` helper and check
 * it: the format, the entry count, the per-path fields (types, cardinality, samples, presence) and
 * the path selection. They then check its two renderings, the aligned markdown table from
 * to_markdown and the indented JSON from to_json. Each expected string is written out in full, so
 * any change in spacing, column width, row order or trailing line makes a test fail.
 */
#include "discover/report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/discovered_fields.h"

namespace morvane {
namespace {

using testing::discovered;
using testing::expect_fields;
using testing::TOP_LEVEL_LINE;

TEST(DiscoverReport, ArrayOfThreeObjectsInEveryForm) {
  // The second object has an empty tags array and the third has none, yet the expected
  // "$[*].tags[*]" row still shows presence 1.0.
  const DiscoverOutput report = discovered(R"([{"id":1,"tags":["x","y"]},{"id":2,"tags":[]},{"id":3}])");
  EXPECT_EQ(report.format, "json");
  EXPECT_EQ(report.entry_count, 3u);
  expect_fields(report,
                {{"$[*].id", {"number"}, 3, {"1", "2", "3"}, 1.0f}, {"$[*].tags[*]", {"string"}, 2, {"x", "y"}, 1.0f}});
  // A root array yields a default, empty path selection.
  EXPECT_EQ(report.selection, PathSelection{});
  // The Path column is the longest path, "$[*].tags[*]" (12), plus 2, which gives 14. Types is
  // "number" (6) plus 2, which gives 8. Cardinality is right-aligned under its 11-character
  // heading. The dash rule is 14 + 8 + 26 = 48.
  EXPECT_EQ(report.to_markdown(),
            "Format: json  |  Entries: 3\n"
            "Path          Types   Cardinality  Samples\n" +
                std::string(48, '-') +
                "\n"
                "$[*].id       number            3  \"1\", \"2\", \"3\"\n"
                "$[*].tags[*]  string            2  \"x\", \"y\"\n" +
                TOP_LEVEL_LINE);
  // Every array is written one element per line with two-space indentation, and presence keeps a
  // decimal point even when whole (1.0).
  EXPECT_EQ(to_json(report),
            "{\n"
            "  \"format\": \"json\",\n"
            "  \"entry_count\": 3,\n"
            "  \"fields\": [\n"
            "    {\n"
            "      \"path\": \"$[*].id\",\n"
            "      \"types\": [\n"
            "        \"number\"\n"
            "      ],\n"
            "      \"cardinality\": 3,\n"
            "      \"samples\": [\n"
            "        \"1\",\n"
            "        \"2\",\n"
            "        \"3\"\n"
            "      ],\n"
            "      \"present_in_pct\": 1.0\n"
            "    },\n"
            "    {\n"
            "      \"path\": \"$[*].tags[*]\",\n"
            "      \"types\": [\n"
            "        \"string\"\n"
            "      ],\n"
            "      \"cardinality\": 2,\n"
            "      \"samples\": [\n"
            "        \"x\",\n"
            "        \"y\"\n"
            "      ],\n"
            "      \"present_in_pct\": 1.0\n"
            "    }\n"
            "  ]\n"
            "}");
}

TEST(DiscoverReport, RootObjectGetsSelectorAndNote) {
  // A root object counts as one entry, and its fields are listed in path order, so "$.items…" rows
  // come before "$.meta.v".
  const DiscoverOutput report = discovered(R"({"meta":{"v":1},"items":[{"a":1},{"a":2,"b":"x"}]})");
  EXPECT_EQ(report.entry_count, 1u);
  // "b" sits in one of the two item objects, so its presence is 0.5: it is counted against the
  // items array elements, not against entry_count 1.
  expect_fields(report, {{"$.items[*].a", {"number"}, 2, {"1", "2"}, 1.0f},
                         {"$.items[*].b", {"string"}, 1, {"x"}, 0.5f},
                         {"$.meta.v", {"number"}, 1, {"1"}, 1.0f}});
  // In place of TOP_LEVEL_LINE, the header carries the root-object note and the table ends with a
  // blank line and a selector naming the items array.
  EXPECT_EQ(report.to_markdown(),
            "Format: json  |  Entries: 1  (root object \u2014 use path selector below)\n"
            "Path          Types   Cardinality  Samples\n" +
                std::string(48, '-') +
                "\n"
                "$.items[*].a  number            2  \"1\", \"2\"\n"
                "$.items[*].b  string            1  \"x\"\n"
                "$.meta.v      number            1  \"1\"\n"
                "\n"
                "Pipeline selector: .items[]\n");

  // One object in a root array: the root-object note still applies.
  const DiscoverOutput one = discovered(R"([{"items":[1,2]}])");
  // A root array holding a single object counts as one entry and gets the same note and selector
  // as a root object.
  EXPECT_EQ(one.entry_count, 1u);
  EXPECT_TRUE(
      one.to_markdown().starts_with("Format: json  |  Entries: 1  (root object \u2014 use path selector below)\n"));
  EXPECT_TRUE(one.to_markdown().ends_with("\nPipeline selector: .items[]\n"));
}

TEST(DiscoverReport, SelectorNamesOnlyKeysAPathCanWrite) {
  // The selector must parse as a pipeline and select the array it names:
  // an array under a key that is not one identifier is passed over for the
  // next shortest, and with none left the report has no selector line.
  const struct {
    std::string input;
    // When this is empty, the report must hold neither a selector line nor the root-object note.
    std::optional<std::string> selector_line;
  } cases[] = {
      {R"({"my-list":[{"a":1}],"ok":{"rows":[{"b":2}]}})", "Pipeline selector: .ok.rows[]\n"},
      {R"({"a":{"b":[{"x":1}]},"a.b":[{"y":1}]})", "Pipeline selector: .a.b[]\n"},
      {R"({"items":[{"user-agent":"x"}],"n":1})", "Pipeline selector: .items[]\n"},
      {R"([{"id":1,"my list":[2]}])", TOP_LEVEL_LINE.substr(1)},
      {R"({"a.b":[{"x":1}],"c":1})", std::nullopt},
      {R"({"my list":[1],"c":1})", std::nullopt},
      {R"({"caf\u00E9":[1],"c":1})", std::nullopt},
      {R"({"user-agent":[1],"c":1})", std::nullopt},
      {R"([[1,2],[3]])", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string text = discovered(c.input).to_markdown();
    if (c.selector_line) {
      // The selector line follows a blank line. In the "my list" case, the tail is TOP_LEVEL_LINE
      // without its first character, because no selector can be written.
      EXPECT_TRUE(text.ends_with("\n\n" + *c.selector_line)) << c.input << "\n" << text;
    } else {
      EXPECT_EQ(text.find("Pipeline selector"), std::string::npos) << c.input << "\n" << text;
      EXPECT_EQ(text.find("root object"), std::string::npos) << c.input << "\n" << text;
    }
  }
}

// Presence is written as the shortest decimal of a 32-bit float. With four entries, 3 of 4 gives
// 0.75 and 1 of 4 gives 0.25. The empty "b" array adds no field, and the empty object still counts
// toward the four. Types are sorted, while samples keep the order first seen.
TEST(DiscoverReport, PresenceAsShortest32BitFloatInJson) {
  const DiscoverOutput report = discovered(R"([{"a":1,"b":[]},{"a":true},{"a":null,"c":"q"},{}])");
  EXPECT_EQ(to_json(report),
            "{\n"
            "  \"format\": \"json\",\n"
            "  \"entry_count\": 4,\n"
            "  \"fields\": [\n"
            "    {\n"
            "      \"path\": \"$[*].a\",\n"
            "      \"types\": [\n"
            "        \"boolean\",\n"
            "        \"null\",\n"
            "        \"number\"\n"
            "      ],\n"
            "      \"cardinality\": 3,\n"
            "      \"samples\": [\n"
            "        \"1\",\n"
            "        \"true\",\n"
            "        \"null\"\n"
            "      ],\n"
            "      \"present_in_pct\": 0.75\n"
            "    },\n"
            "    {\n"
            "      \"path\": \"$[*].c\",\n"
            "      \"types\": [\n"
            "        \"string\"\n"
            "      ],\n"
            "      \"cardinality\": 1,\n"
            "      \"samples\": [\n"
            "        \"q\"\n"
            "      ],\n"
            "      \"present_in_pct\": 0.25\n"
            "    }\n"
            "  ]\n"
            "}");
  // One of three entries gives presence 1/3, and the nearest float to it prints as 0.33333334.
  const DiscoverOutput third = discovered(R"([{"a":1},{},{}])");
  EXPECT_NE(to_json(third).find("\"present_in_pct\": 0.33333334\n"), std::string::npos);
}

TEST(DiscoverReport, SampleColumnMarksMoreValues) {
  // The sample column shows at most five values, and a sixth distinct value adds an ellipsis after
  // them.
  const DiscoverOutput six_values = discovered("[0,7,14,21,28,35]");
  EXPECT_NE(six_values.to_markdown().find("  \"0\", \"7\", \"14\", \"21\", \"28\", \u2026\n"), std::string::npos);
  const DiscoverOutput five_values = discovered("[1,2,3,4,5]");
  EXPECT_NE(five_values.to_markdown().find("  \"1\", \"2\", \"3\", \"4\", \"5\"\n"), std::string::npos);
}

TEST(DiscoverReport, ColumnsCountBytesAndFillCharacters) {
  // "$[*].é" is 7 bytes but 6 characters: padded to E = 7 it takes one
  // more space than its byte length suggests.
  const DiscoverOutput report = discovered(R"([{"é":"ü","b":true,"c":[null,1,"s",false]}])");
  // The widest path, "$[*].c[*]" (9), sets Path at 11, and the four-type list (29) sets Types at
  // 31, so the rule is 11 + 31 + 26 = 68. The é row sorts last, after b and c.
  EXPECT_EQ(report.to_markdown(),
            "Format: json  |  Entries: 1\n"
            "Path       Types                          Cardinality  Samples\n" +
                std::string(68, '-') +
                "\n"
                "$[*].b     boolean                                  1  \"true\"\n"
                "$[*].c[*]  boolean, null, number, string            4  \"null\", \"1\", \"s\", \"false\"\n"
                "$[*].\u00E9     string                                   1  \"\u00FC\"\n" +
                TOP_LEVEL_LINE);

  // A path beyond 16 bits of width still pads the other rows to it.
  const std::string key(70000, 'k');
  // A 70000-byte key makes the path "$." + key, e bytes long. The header pads "Path" to e, the
  // rule is e + 2 + 8 + 26 = e + 36, and "$.é" is 3 characters, so it gets e − 3 spaces.
  const DiscoverOutput wide = discovered("{\"" + key + "\":1,\"\u00E9\":2}");
  const std::size_t e = 2 + key.size();
  EXPECT_EQ(wide.to_markdown(), "Format: json  |  Entries: 1\n" + ("Path" + std::string(e - 4, ' ')) +
                                    "  Types   Cardinality  Samples\n" + std::string(e + 36, '-') + "\n$." + key +
                                    "  number            1  \"1\"\n" + "$.\u00E9" + std::string(e - 3, ' ') +
                                    "  number            1  \"2\"\n" + TOP_LEVEL_LINE);
}

}  // namespace
}  // namespace morvane
