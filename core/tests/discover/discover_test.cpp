#include "discover/discover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "morvane/morvane.h"
#include "input/entry_parser.h"
#include "input/json_roots.h"
#include "json/reader.h"
#include "json/writer.h"

namespace morvane {
namespace {

const InputFormat JSON{InputFormat::Json{}};
const InputFormat LINE{InputFormat::Line{}};
const InputFormat BLOCK{InputFormat::Block{}};

const std::string TOP_LEVEL_LINE =
    "\nPipeline selector: (top-level array \u2014 no path selection needed; use verbs directly)\n";

DiscoverOutput discovered(std::string_view input, const InputFormat& format = JSON) {
  Result<DiscoverOutput> r = discover(input, format);
  EXPECT_TRUE(r.ok()) << input << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r).value() : DiscoverOutput{};
}

struct Field {
  std::string path;
  std::vector<std::string> types;
  std::uint64_t cardinality;
  std::vector<std::string> samples;
  float present_in_pct;
};

void expect_fields(const DiscoverOutput& report, const std::vector<Field>& fields) {
  ASSERT_EQ(report.fields.size(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSummary& got = report.fields[i];
    EXPECT_EQ(got.path, fields[i].path) << i;
    EXPECT_EQ(got.types, fields[i].types) << got.path;
    EXPECT_EQ(got.cardinality, fields[i].cardinality) << got.path;
    EXPECT_EQ(got.samples, fields[i].samples) << got.path;
    EXPECT_EQ(got.present_in_pct, fields[i].present_in_pct) << got.path;
  }
}

const FieldSummary* find_field(const DiscoverOutput& report, std::string_view path) {
  for (const FieldSummary& f : report.fields)
    if (f.path == path) return &f;
  return nullptr;
}

TEST(Discover, ArrayOfThreeObjectsInEveryForm) {
  const DiscoverOutput report = discovered(R"([{"id":1,"tags":["x","y"]},{"id":2,"tags":[]},{"id":3}])");
  EXPECT_EQ(report.format, "json");
  EXPECT_EQ(report.entry_count, 3u);
  expect_fields(report, {{"$[*].id", {"number"}, 3, {"1", "2", "3"}, 1.0f},
                         {"$[*].tags[*]", {"string"}, 2, {"x", "y"}, 1.0f}});
  EXPECT_EQ(pipeline_selector(report.fields), std::nullopt);
  EXPECT_EQ(report.to_markdown(),
            "Format: json  |  Entries: 3\n"
            "Path          Types   Cardinality  Samples\n" +
                std::string(48, '-') +
                "\n"
                "$[*].id       number            3  \"1\", \"2\", \"3\"\n"
                "$[*].tags[*]  string            2  \"x\", \"y\"\n" +
                TOP_LEVEL_LINE);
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

TEST(Discover, RootObjectGetsSelectorAndNote) {
  const DiscoverOutput report = discovered(R"({"meta":{"v":1},"items":[{"a":1},{"a":2,"b":"x"}]})");
  EXPECT_EQ(report.entry_count, 1u);
  expect_fields(report, {{"$.items[*].a", {"number"}, 2, {"1", "2"}, 1.0f},
                         {"$.items[*].b", {"string"}, 1, {"x"}, 0.5f},
                         {"$.meta.v", {"number"}, 1, {"1"}, 1.0f}});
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
}

TEST(Discover, RootsAndEntryCounts) {
  struct Case {
    std::string input;
    std::uint64_t entry_count;
    std::vector<Field> fields;
    std::string markdown;
  };
  const Case cases[] = {
      {"[]", 0, {}, "Format: json  |  Entries: 0\nNo fields found.\n"},
      {"{}", 1, {}, "Format: json  |  Entries: 1\nNo fields found.\n"},
      {" 42 ", 1, {{"$", {"number"}, 1, {"42"}, 1.0f}},
       "Format: json  |  Entries: 1\nPath  Types   Cardinality  Samples\n" + std::string(40, '-') +
           "\n$     number            1  \"42\"\n" + TOP_LEVEL_LINE},
      {"null", 1, {{"$", {"null"}, 1, {"null"}, 1.0f}}, ""},
      {R"("s")", 1, {{"$", {"string"}, 1, {"s"}, 1.0f}}, ""},
      // A map: more than half of at least two members hold objects.
      {R"({"a":{"x":1},"b":{"x":2.50},"c":-3})", 3,
       {{"$[*]", {"number"}, 1, {"-3"}, 0.33333334f}, {"$[*].x", {"number"}, 2, {"1", "2.5"}, 0.6666667f}},
       ""},
      // Half is not more than half: one root object.
      {R"({"a":{"x":1},"b":2})", 1,
       {{"$.a.x", {"number"}, 1, {"1"}, 1.0f}, {"$.b", {"number"}, 1, {"2"}, 1.0f}}, ""},
      {R"({"only":{"x":1}})", 1, {{"$.only.x", {"number"}, 1, {"1"}, 1.0f}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const DiscoverOutput report = discovered(c.input);
    EXPECT_EQ(report.entry_count, c.entry_count);
    expect_fields(report, c.fields);
    if (!c.markdown.empty()) {
      EXPECT_EQ(report.to_markdown(), c.markdown);
    }
  }
  // The map's values in key order stand for an array.
  EXPECT_TRUE(is_json_map(R"({"a":{"x":1},"b":{"x":2.50},"c":-3})"));
}

TEST(Discover, PresenceAsShortest32BitFloatInJson) {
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
  const DiscoverOutput third = discovered(R"([{"a":1},{},{}])");
  EXPECT_NE(to_json(third).find("\"present_in_pct\": 0.33333334\n"), std::string::npos);
}

TEST(Discover, JsonThatDoesNotRead) {
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  for (const std::string input : {"", "[1,", "{} x", "{\"a\" 1}", deep.c_str()}) {
    const Result<DiscoverOutput> r = discover(input, JSON);
    ASSERT_FALSE(r.ok()) << input;
    EXPECT_EQ(r.error(), "Failed to parse JSON: " + json::parse(input).error());
  }
  EXPECT_EQ(discover("", JSON).error(), "Failed to parse JSON: EOF while parsing a value at line 1 column 1");
}

TEST(Discover, TypesSamplesAndCardinality) {
  std::string six;
  for (int i = 0; i < 6; ++i) six += (i ? "," : "") + std::to_string(i * 7);
  std::string many = "[";
  for (int i = 0; i < 10001; ++i) many += (i ? ",\"v" : "\"v") + std::to_string(i) + "\"";
  // Types still count once the distinct values are full.
  many += ",\"" + std::string(150, 'v') + "\",7]";
  // 100 characters of two bytes each stay whole; a 101st is cut off.
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "\u00E9";
  const std::string cut = hundred + "\u2026";

  const DiscoverOutput mixed = discovered(R"([{"v":1},{"v":"a"},{"v":true},{"v":null},{"v":false},{"v":1}])");
  expect_fields(mixed, {{"$[*].v", {"boolean", "null", "number", "string"}, 5, {"1", "a", "true", "null", "false"}, 1.0f}});

  const DiscoverOutput six_values = discovered("[" + six + "]");
  expect_fields(six_values, {{"$[*]", {"number"}, 6, {"0", "7", "14", "21", "28"}, 1.0f}});
  EXPECT_NE(six_values.to_markdown().find("  \"0\", \"7\", \"14\", \"21\", \"28\", \u2026\n"), std::string::npos);
  const DiscoverOutput five_values = discovered("[1,2,3,4,5]");
  EXPECT_NE(five_values.to_markdown().find("  \"1\", \"2\", \"3\", \"4\", \"5\"\n"), std::string::npos);

  const DiscoverOutput capped = discovered(many);
  EXPECT_EQ(capped.fields.at(0).cardinality, 10000u);
  EXPECT_EQ(capped.fields.at(0).types, (std::vector<std::string>{"number", "string"}));
  EXPECT_EQ(capped.fields.at(0).samples, (std::vector<std::string>{"v0", "v1", "v2", "v3", "v4"}));

  const DiscoverOutput long_texts =
      discovered("[\"" + hundred + "\",\"" + hundred + "x\",\"" + hundred + "y\",\"" + hundred + "\"]");
  expect_fields(long_texts, {{"$[*]", {"string"}, 2, {hundred, cut}, 1.0f}});

  // Document order, object keys ascending; numbers in their JSON text form.
  const DiscoverOutput ordered = discovered(R"([{"z":1,"a":[3,1e2,-0.0]},{"a":[3,0.1]}])");
  expect_fields(ordered, {{"$[*].a[*]", {"number"}, 4, {"3", "100.0", "-0.0", "0.1"}, 1.0f},
                          {"$[*].z", {"number"}, 1, {"1"}, 0.5f}});
}

TEST(Discover, PresenceAgainstNearestArray) {
  struct Case {
    std::string input;
    std::string path;
    float present_in_pct;
  };
  const Case cases[] = {
      {R"([{"a":1},{"a":2},{"a":3},{}])", "$[*].a", 0.75f},
      {R"([{"a":1},{},{}])", "$[*].a", 0.33333334f},
      {R"({"config":{"port":80}})", "$.config.port", 1.0f},
      // Empty arrays count their zero elements; the one element holds t.
      {R"([{"t":[]},{"t":[{"k":1}]},{"t":[]}])", "$[*].t[*].k", 1.0f},
      {R"([[1,2],[3],[]])", "$[*][*]", 1.0f},
      // A key that holds "." or "[*]" merges with the nesting it resembles.
      {R"([{"a.b":1},{"a":{"b":2}},{}])", "$[*].a.b", 0.6666667f},
      {R"({"t[*]":1})", "$.t[*]", 1.0f},
      {R"({"t":[],"t[*]":1})", "$.t[*]", 1.0f},
      {R"([{"k[*]":1},{}])", "$[*].k[*]", 0.5f},
      {R"({"t":[1,2],"t[*]":3})", "$.t[*]", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const DiscoverOutput report = discovered(c.input);
    const FieldSummary* f = find_field(report, c.path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->present_in_pct, c.present_in_pct);
  }
  const DiscoverOutput merged = discovered(R"([{"a":{"b":"n"},"a.b":"d"},{"a.b":"e"}])");
  expect_fields(merged, {{"$[*].a.b", {"string"}, 3, {"n", "d", "e"}, 1.0f}});
}

TEST(Discover, DeepestNestingTheReaderAllows) {
  // 126 levels of objects and arrays around one number.
  std::string input;
  std::string path = "$";
  std::string selector;
  for (int i = 0; i < 63; ++i) {
    input += "{\"k\":[";
    path += ".k[*]";
    selector += ".k[]";
  }
  input += "1";
  for (int i = 0; i < 63; ++i) input += "]}";
  const DiscoverOutput report = discovered(input);
  expect_fields(report, {{path, {"number"}, 1, {"1"}, 1.0f}});
  EXPECT_EQ(pipeline_selector(report.fields), selector);
}

TEST(Discover, NearestArrayPathAndSelector) {
  EXPECT_EQ(nearest_array_path("$.a[*].b[*].c"), "$.a[*].b[*]");
  EXPECT_EQ(nearest_array_path("$.a"), std::nullopt);
  EXPECT_EQ(nearest_array_path("$[*]"), "$[*]");

  struct Case {
    std::vector<std::string> paths;
    std::optional<std::string> selector;
  };
  const Case cases[] = {
      {{"$.items[*].a", "$.data.rows[*].b"}, ".items[]"},
      {{"$.b[*].x", "$.a[*].y"}, ".a[]"},
      {{"$[*].x[*].y"}, "[].x[]"},
      {{"$[*].x", "$[*].y[*]"}, std::nullopt},
      {{"$.config.port"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<FieldSummary> fields;
    for (const std::string& p : c.paths) fields.push_back({.path = p, .types = {}, .cardinality = 0, .samples = {}, .present_in_pct = 0});
    EXPECT_EQ(pipeline_selector(fields), c.selector) << testing::PrintToString(c.paths);
  }

  // One object in a root array: the root-object note still applies.
  const DiscoverOutput one = discovered(R"([{"items":[1,2]}])");
  EXPECT_EQ(one.entry_count, 1u);
  EXPECT_TRUE(one.to_markdown().starts_with("Format: json  |  Entries: 1  (root object \u2014 use path selector below)\n"));
  EXPECT_TRUE(one.to_markdown().ends_with("\nPipeline selector: [].items[]\n"));
}

TEST(Discover, LineSlots) {
  const DiscoverOutput report = discovered("a b c\nd\n[;]\n", LINE);
  EXPECT_EQ(report.format, "line");
  EXPECT_EQ(report.entry_count, 3u);
  expect_fields(report, {{"slot[0]", {"literal"}, 2, {"a", "d"}, 0.6666667f},
                         {"slot[1]", {"literal"}, 1, {"b"}, 0.33333334f},
                         {"slot[2]", {"literal"}, 1, {"c"}, 0.33333334f}});
  EXPECT_EQ(report.to_markdown(),
            "Format: line  |  Entries: 3\n"
            "Path     Types    Cardinality  Samples\n" +
                std::string(44, '-') +
                "\n"
                "slot[0]  literal            2  \"a\", \"d\"\n"
                "slot[1]  literal            1  \"b\"\n"
                "slot[2]  literal            1  \"c\"\n");

  const DiscoverOutput two = discovered("a b c\nd", LINE);
  expect_fields(two, {{"slot[0]", {"literal"}, 2, {"a", "d"}, 1.0f},
                      {"slot[1]", {"literal"}, 1, {"b"}, 0.5f},
                      {"slot[2]", {"literal"}, 1, {"c"}, 0.5f}});

  // Every word kind, then slots 10 and 11 after 9.
  const DiscoverOutput kinds = discovered(
      "user 42 2024-01-01 10:00:00 deadbeefcafe 1.5s 10.0.0.1 Mon w8 w9 w10 w11\n"
      "2024-01-02T03:04:05Z x\n",
      LINE);
  const std::vector<std::vector<std::string>> types = {
      {"literal", "timestamp"}, {"literal", "number"}, {"timestamp"}, {"timestamp"}, {"identifier"}, {"duration"},
      {"ip_address"},           {"timestamp"},         {"literal"},   {"literal"},   {"literal"},    {"literal"}};
  ASSERT_EQ(kinds.fields.size(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(kinds.fields[i].path, "slot[" + std::to_string(i) + "]");
    EXPECT_EQ(kinds.fields[i].types, types[i]) << i;
  }
  EXPECT_EQ(kinds.fields[1].samples, (std::vector<std::string>{"42", "x"}));

  // Past 10000 distinct words a slot still counts every word and its type.
  std::string lines;
  for (int i = 0; i < 10001; ++i) lines += "w" + std::to_string(i) + "\n";
  lines += std::string(150, 'w') + "\n42\n";
  const DiscoverOutput full = discovered(lines, LINE);
  expect_fields(full, {{"slot[0]", {"literal", "number"}, 10000, {"w0", "w1", "w2", "w3", "w4"}, 1.0f}});
}

TEST(Discover, EmptyTextAndBlocks) {
  for (const auto& [format, name] : {std::pair{LINE, "line"}, std::pair{BLOCK, "block"}}) {
    const DiscoverOutput report = discovered("", format);
    EXPECT_EQ(report.entry_count, 0u);
    EXPECT_EQ(report.to_markdown(), std::string("Format: ") + name + "  |  Entries: 0\nNo fields found.\n");
    EXPECT_EQ(to_json(report), std::string("{\n  \"format\": \"") + name +
                                   "\",\n  \"entry_count\": 0,\n  \"fields\": []\n}");
  }

  // Only an entry's first line gives slots.
  const DiscoverOutput blocks =
      discovered("2024-01-01 10:00:00 start\n  detail here\n2024-01-01 10:00:01 next\n", BLOCK);
  EXPECT_EQ(blocks.format, "block");
  EXPECT_EQ(blocks.entry_count, 2u);
  expect_fields(blocks, {{"slot[0]", {"timestamp"}, 1, {"2024-01-01"}, 1.0f},
                         {"slot[1]", {"timestamp"}, 2, {"10:00:00", "10:00:01"}, 1.0f},
                         {"slot[2]", {"literal"}, 2, {"start", "next"}, 1.0f}});

  const DiscoverOutput patterned = discovered("x\nERROR a\ny\nERROR b\n", InputFormat{InputFormat::Block{"ERROR"}});
  EXPECT_EQ(patterned.entry_count, 3u);

  const Result<DiscoverOutput> bad = discover("x\n", InputFormat{InputFormat::Block{"("}});
  ASSERT_FALSE(bad.ok());
  const Result<EntryParser> parser = EntryParser(ParseMode::Block).with_entry_pattern("(");
  ASSERT_FALSE(parser.ok());
  EXPECT_EQ(bad.error(), parser.error());
  EXPECT_TRUE(bad.error().starts_with("Invalid entry pattern '(': "));
}

TEST(DiscoverText, ColumnsCountBytesAndFillCharacters) {
  // "$[*].é" is 7 bytes but 6 characters: padded to E = 7 it takes one
  // more space than its byte length suggests.
  const DiscoverOutput report = discovered(R"([{"é":"ü","b":true,"c":[null,1,"s",false]}])");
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
  const DiscoverOutput wide = discovered("{\"" + key + "\":1,\"\u00E9\":2}");
  const std::size_t e = 2 + key.size();
  EXPECT_EQ(wide.to_markdown(),
            "Format: json  |  Entries: 1\n" + ("Path" + std::string(e - 4, ' ')) + "  Types   Cardinality  Samples\n" +
                std::string(e + 36, '-') + "\n$." + key + "  number            1  \"1\"\n" + "$.\u00E9" +
                std::string(e - 3, ' ') + "  number            1  \"2\"\n" + TOP_LEVEL_LINE);
}

// ---- The walk against a plain one ---------------------------------------------

// The plain walk: whole paths in ordered maps.
struct PlainTable {
  std::map<std::string, FieldData> fields;
  ElementTotals totals;
};

void plain_collect(const json::Value& value, const std::string& path, PlainTable& t) {
  if (const json::Object* o = value.as_object()) {
    for (const json::Member& m : *o) plain_collect(m.value, path + "." + m.key, t);
  } else if (const json::Array* a = value.as_array()) {
    const std::string p = path + "[*]";
    t.totals[p] += a->size();
    for (const json::Value& e : *a) plain_collect(e, p, t);
  } else {
    std::string scratch;
    FieldData& d = t.fields[path];
    switch (value.kind()) {
      case json::Value::Kind::Null: d.record(ValueType::Null, "null"); break;
      case json::Value::Kind::Bool: d.record(ValueType::Boolean, std::get<bool>(value.data) ? "true" : "false"); break;
      case json::Value::Kind::String: d.record(ValueType::String, sample_text(*value.as_string(), scratch)); break;
      default: d.record(ValueType::Number, json::to_compact(value)); break;
    }
  }
}

json::Value random_value(std::mt19937& rng, int depth) {
  static const char* const keys[] = {"a", "b", "a.b", "b[*]", "c", "[*]", "a[*]"};
  const int kind = static_cast<int>(rng() % (depth > 3 ? 4 : 7));
  switch (kind) {
    case 0: return json::Value(json::Null{});
    case 1: return json::Value(rng() % 2 == 0);
    case 2: return json::Value(static_cast<std::uint64_t>(rng() % 8));
    case 3: return json::Value(std::string(1, static_cast<char>('p' + rng() % 8)));
    case 4:
    case 5: {
      json::Object o;
      const std::size_t n = rng() % 4;
      for (std::size_t i = 0; i < n; ++i) json::set_member(o, keys[rng() % 7], random_value(rng, depth + 1));
      return json::Value(std::move(o));
    }
    default: {
      json::Array a;
      const std::size_t n = rng() % 4;
      for (std::size_t i = 0; i < n; ++i) a.push_back(random_value(rng, depth + 1));
      return json::Value(std::move(a));
    }
  }
}

TEST(DiscoverWalk, MatchesPlainWalkOnGeneratedDocuments) {
  std::mt19937 rng(7);
  for (int round = 0; round < 500; ++round) {
    json::Array elements;
    const std::size_t n = 1 + rng() % 12;
    for (std::size_t i = 0; i < n; ++i) elements.push_back(random_value(rng, 0));
    const json::Value root(std::move(elements));
    const std::string text = json::to_compact(root);

    PlainTable plain;
    plain_collect(root, "$", plain);
    std::vector<FieldSummary> expected;
    for (const auto& [path, data] : plain.fields) expected.push_back(json_field_summary(path, data, plain.totals));

    JsonFieldTable table;
    collect_leaf_fields(root, "$", table);
    EXPECT_EQ(table.element_totals(), plain.totals) << text;
    std::vector<std::string> paths;
    for (const auto& [path, data] : table.fields()) paths.push_back(path);
    std::vector<std::string> plain_paths;
    for (const auto& [path, data] : plain.fields) plain_paths.push_back(path);
    EXPECT_EQ(paths, plain_paths) << text;

    const DiscoverOutput report = discovered(text);
    ASSERT_EQ(report.fields.size(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(report.fields[i].path, expected[i].path) << text;
      EXPECT_EQ(report.fields[i].types, expected[i].types) << text;
      EXPECT_EQ(report.fields[i].cardinality, expected[i].cardinality) << text;
      EXPECT_EQ(report.fields[i].samples, expected[i].samples) << text;
      EXPECT_EQ(report.fields[i].present_in_pct, expected[i].present_in_pct) << text;
    }
  }
}

TEST(DiscoverWalk, DistinctTextsMatchPlainSet) {
  // Texts around the 12 bytes kept in a slot and the 16 read per hashing
  // step, often repeated right away, differing only at their start or end,
  // holding NUL bytes, and from a pool larger than the table's first sizes.
  std::mt19937 rng(11);
  const std::string stem = "0123456789abcdefghijklmnopqrstuvwxyz";
  DistinctTexts texts;
  std::unordered_set<std::string> plain;
  std::vector<std::string> seen;
  for (int i = 0; i < 60000; ++i) {
    std::string text;
    switch (rng() % 5) {
      case 0:
        if (!seen.empty()) text = seen[rng() % seen.size()];
        break;
      case 1: text = std::string(rng() % 3, 'a') + std::to_string(rng() % 3000); break;
      case 2: text = stem.substr(0, rng() % stem.size()) + std::to_string(rng() % 40); break;
      case 3: text = std::to_string(rng() % 40) + stem.substr(0, rng() % stem.size()); break;
      default:
        text = std::string(rng() % 300, 'x');
        if (!text.empty()) text[rng() % text.size()] = static_cast<char>(rng() % 3);
        break;
    }
    const bool added = plain.insert(text).second;
    if (added) seen.push_back(text);
    EXPECT_EQ(texts.insert(text), added) << text;
    EXPECT_FALSE(texts.insert(text)) << text;
    ASSERT_EQ(texts.size(), plain.size());
  }
}

TEST(DiscoverWalk, TypeOrderIsByteOrderOfNames) {
  for (std::size_t t = 1; t < VALUE_TYPE_COUNT; ++t)
    EXPECT_LT(type_name(static_cast<ValueType>(t - 1)), type_name(static_cast<ValueType>(t))) << t;
}

// ---- Real documents -------------------------------------------------------------

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void expect_sound(const DiscoverOutput& report) {
  EXPECT_GT(report.entry_count, 0u);
  EXPECT_FALSE(report.fields.empty());
  for (const FieldSummary& f : report.fields) {
    EXPECT_LE(f.samples.size(), MAX_SAMPLES);
    EXPECT_LE(f.cardinality, MAX_DISTINCT_VALUES);
    EXPECT_GE(f.cardinality, f.samples.size());
    EXPECT_GT(f.present_in_pct, 0.0f);
    EXPECT_LE(f.present_in_pct, 1.0f);
  }
  EXPECT_TRUE(report.to_markdown().starts_with("Format: " + report.format + "  |  Entries: "));
}

TEST(DiscoverData, EveryJsonDocumentAndLog) {
  const std::filesystem::path data = MORVANE_DATA_DIR;
  if (!std::filesystem::exists(data / "json") || !std::filesystem::exists(data / "logs"))
    GTEST_SKIP() << "no shared data at " << data;
  std::size_t files = 0;
  for (const std::string dir : {"json", "logs"}) {
    for (const auto& file : std::filesystem::directory_iterator(data / dir)) {
      const std::string ext = file.path().extension().string();
      if (ext != ".json" && ext != ".ndjson" && ext != ".log") continue;
      SCOPED_TRACE(file.path().string());
      ++files;
      const std::string text = read_file(file.path());
      if (ext == ".json") {
        expect_sound(discovered(text, JSON));
        continue;
      }
      expect_sound(discovered(text, LINE));
      expect_sound(discovered(text, BLOCK));
      if (ext == ".ndjson") {
        // One document per line is not one document.
        const Result<DiscoverOutput> r = discover(text, JSON);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().starts_with("Failed to parse JSON: trailing characters at line 2 ")) << r.error();
      }
    }
  }
  EXPECT_EQ(files, 19u);
}

}  // namespace
}  // namespace morvane
