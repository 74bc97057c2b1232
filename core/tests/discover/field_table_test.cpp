/*
 * Tests JsonFieldTable and the JSON walk that fills it: field order, number texts, merging of keys
 * that resemble nesting, and the deepest allowed nesting. A plain recursive walk into ordered maps
 * serves as reference. On 500 generated documents, its paths, element totals and leaf arrays must
 * equal those of collect_leaf_fields, and the summaries built from it must equal discover's report
 * field by field.
 */
#include "discover/field_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/text.h"
#include "discover/field_summary.h"
#include "json/writer.h"
#include "testing/discovered_fields.h"

namespace morvane {
namespace {

using testing::discovered;
using testing::expect_fields;

TEST(JsonFieldTable, DocumentOrderAndNumberTexts) {
  // Document order, object keys ascending; numbers in their JSON text form.
  const DiscoverOutput ordered = discovered(R"([{"z":1,"a":[3,1e2,-0.0]},{"a":[3,0.1]}])");
  // a[*] has five elements over two arrays and five values, so presence is 1; 3 repeats, giving
  // four distinct; 1e2 prints as 100.0 and -0.0 keeps its sign.
  expect_fields(ordered, {{"$[*].a[*]", {"number"}, 4, {"3", "100.0", "-0.0", "0.1"}, 1.0f},
                          {"$[*].z", {"number"}, 1, {"1"}, 0.5f}});
}

TEST(JsonFieldTable, KeysThatResembleNestingMerge) {
  // A key that holds "." and the nesting it resembles give one path, and
  // their observations merge.
  const DiscoverOutput merged = discovered(R"([{"a":{"b":"n"},"a.b":"d"},{"a.b":"e"}])");
  // The nested value n comes first, since key a sorts before a.b, followed by the two a.b values.
  expect_fields(merged, {{"$[*].a.b", {"string"}, 3, {"n", "d", "e"}, 1.0f}});
}

TEST(JsonFieldTable, DeepestNestingTheReaderAllows) {
  // 126 levels of objects and arrays around one number.
  std::string input;
  std::string path = "$";
  std::string selector;
  // Each round adds an object and an array, so 63 rounds give 126 levels; the selector names every
  // array.
  for (int i = 0; i < 63; ++i) {
    input += "{\"k\":[";
    path += ".k[*]";
    selector += ".k[]";
  }
  input += "1";
  for (int i = 0; i < 63; ++i) input += "]}";
  const DiscoverOutput report = discovered(input);
  expect_fields(report, {{path, {"number"}, 1, {"1"}, 1.0f}});
  EXPECT_EQ(report.selection.selector, selector);
}

// The plain walk: whole paths in ordered maps.
struct PlainTable {
  // Keyed by the whole path string, so fields come out in byte order of their paths.
  std::map<std::string, FieldData> fields;
  ElementTotals totals;
  LeafArrays leaf_arrays;
};

// How the walk reached a value: whether every key on the way is one
// identifier, and the nearest array above it with the same for its keys.
struct Way {
  bool nameable = true;
  // Path of the nearest array above; empty when there is none.
  std::string array;
  // Whether every key on the way to that array is an identifier.
  bool array_nameable = false;
};

void plain_collect(const json::Value& value, const std::string& path, PlainTable& t, const Way& way = {}) {
  std::string scratch;
  // A scalar marks its nearest array as holding leaves; |= keeps the mark true once any route to
  // it was nameable.
  if (!value.is_array() && !value.is_object() && !way.array.empty()) t.leaf_arrays[way.array] |= way.array_nameable;
  switch (value.kind()) {
    case json::Value::Kind::Object:
      for (const json::Member& m : *value.as_object()) {
        Way below = way;
        // One key that is not an identifier makes every path below it unnameable.
        below.nameable = way.nameable && text::is_identifier(m.key);
        // Plain concatenation gives key a.b the same path as key a holding b, which is how such
        // keys merge.
        plain_collect(m.value, path + "." + std::string(m.key), t, below);
      }
      break;
    case json::Value::Kind::Array: {
      const std::string p = path + "[*]";
      // An empty array still adds its path with zero elements, which presence counts.
      t.totals[p] += value.as_array()->size();
      // Each element starts a new Way whose nearest array is this one, nameable as far as the path
      // to it is.
      for (const json::Value& e : *value.as_array()) plain_collect(e, p, t, {way.nameable, p, way.nameable});
      break;
    }
    case json::Value::Kind::Null: t.fields[path].record(ValueType::Null, "null"); break;
    case json::Value::Kind::Bool: t.fields[path].record(ValueType::Boolean, *value.as_bool() ? "true" : "false"); break;
    case json::Value::Kind::String:
      // Strings are recorded in their sample form; numbers below are recorded as compact JSON
      // text.
      t.fields[path].record(ValueType::String, sample_text(*value.as_string(), scratch));
      break;
    case json::Value::Kind::U64:
    case json::Value::Kind::I64:
    case json::Value::Kind::F64: t.fields[path].record(ValueType::Number, json::to_compact(value)); break;
  }
}

json::Value random_value(std::mt19937& rng, int depth) {
  static const char* const keys[] = {"a", "b", "a.b", "b[*]", "c", "[*]", "a[*]"};
  // Past depth 3 only the four scalar kinds are drawn, which bounds the nesting; above it, a value
  // is an object two times in seven and an array one time in seven.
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

TEST(JsonFieldTable, MatchesPlainWalkOnGeneratedDocuments) {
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
    // Summaries built from the plain walk, in its path order, are the expected report.
    for (auto& [path, data] : plain.fields) expected.push_back(json_field_summary(path, std::move(data), plain.totals));

    JsonFieldTable table;
    // The table under test is filled from the same root, so totals, leaf arrays and path order
    // compare directly.
    collect_leaf_fields(root, "$", table);
    EXPECT_EQ(table.element_totals(), plain.totals) << text;
    EXPECT_EQ(table.leaf_arrays(), plain.leaf_arrays) << text;
    std::vector<std::string> paths;
    for (const auto& [path, data] : table.fields()) paths.push_back(path);
    std::vector<std::string> plain_paths;
    for (const auto& [path, data] : plain.fields) plain_paths.push_back(path);
    EXPECT_EQ(paths, plain_paths) << text;

    // discover reads the compact text back, so the whole way from text to report is compared.
    const DiscoverOutput report = discovered(text);
    ASSERT_EQ(report.fields.size(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(report.fields[i].path, expected[i].path) << text;
      EXPECT_EQ(report.fields[i].types, expected[i].types) << text;
      EXPECT_EQ(report.fields[i].cardinality, expected[i].cardinality) << text;
      EXPECT_EQ(testing::texts(report.fields[i].samples), testing::texts(expected[i].samples)) << text;
      EXPECT_EQ(report.fields[i].present_in_pct, expected[i].present_in_pct) << text;
    }
  }
}

}  // namespace
}  // namespace morvane
