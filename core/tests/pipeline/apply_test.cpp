// Carrying out pipelines over JSON values and entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "pipeline/apply.h"
#include "pipeline/parser.h"

namespace morvane::pipeline {
namespace {

using json::Value;

// Parses one JSON text. On failure it records a non-fatal failure naming the text and returns a
// default Value, so the calling test keeps running and fails later on its outputs.
Value parse_json(const std::string& text) {
  auto r = json::parse(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? std::move(r).value() : Value();
}

// Keeps the texts in order, which the value indices in the partition cases rely on.
std::vector<Value> parse_all(const std::vector<std::string>& texts) {
  std::vector<Value> values;
  for (const auto& t : texts) values.push_back(parse_json(t));
  return values;
}

// An unparsable pipeline gives an empty stage list after a non-fatal failure, so apply_pipeline
// still runs and the mismatch shows in its result.
std::vector<Stage> stages_of(const std::string& pipeline) {
  auto r = parse_pipeline(pipeline);
  EXPECT_TRUE(r.ok()) << pipeline;
  return r.ok() ? std::move(r).value() : std::vector<Stage>{};
}

// Wraps the parsed texts as JSON values and applies the stages to them, giving the result whose
// data and option fields the tests inspect.
Result<AppliedPipeline> run_json(const std::string& pipeline, const std::vector<std::string>& inputs) {
  return apply_pipeline(stages_of(pipeline), PipelineInput{PipelineInput::JsonValues{parse_all(inputs)}});
}

// One apply case. The input texts may use any spacing, while outputs are compared in order as
// compact JSON, so an empty outputs list means every value was dropped.
struct DataCase {
  std::string pipeline;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;  // compact JSON
};

// ASSERT_TRUE inside this void helper returns from the helper, so the first case whose apply fails
// stops the cases after it.
void check_data_cases(const std::vector<DataCase>& cases) {
  for (const auto& c : cases) {
    auto r = run_json(c.pipeline, c.inputs);
    ASSERT_TRUE(r.ok()) << c.pipeline;
    // std::get throws if the result no longer holds JSON values; every case here starts from JSON
    // input.
    const auto& values = std::get<PipelineInput::JsonValues>(r.value().input.data).values;
    std::vector<std::string> got;
    for (const auto& v : values) got.push_back(json::to_compact(v));
    EXPECT_EQ(got, c.outputs) << c.pipeline;
  }
}

// Values lacking the key, or not objects, are dropped. Both [] and [*] spread an array and yield
// nothing for a non-array or an empty one. An index out of range, or one applied to an object,
// yields nothing. A field step never looks inside an array, so {"a":[{"b":3}]} gives nothing for
// .a.b. The largest 64-bit index on a one-element array also yields nothing.
TEST(PipelineApply, PathSelection) {
  check_data_cases({
      {".a", {R"({"a": 1})", R"({"b": 2})", "3", "[4]"}, {"1"}},
      {".a[]", {R"({"a": [1, 2]})", R"({"a": 3})", R"({"a": []})"}, {"1", "2"}},
      {".a[*]", {R"({"a": [1, 2]})", R"({"a": 3})", R"({"a": []})"}, {"1", "2"}},
      {".a[1]", {R"({"a": [1]})", R"({"a": [5, 6]})", R"({"a": {"1": 7}})"}, {"6"}},
      {".a.b",
       {R"({"a": {"b": 1}})", R"({"a": {"c": 2}})", R"({"a": [{"b": 3}]})", R"({"a": {"b": [4]}})"},
       {"1", "[4]"}},
      {".a | .b",
       {R"({"a": {"b": 1}})", R"({"a": {"c": 2}})", R"({"a": [{"b": 3}]})", R"({"a": {"b": [4]}})"},
       {"1", "[4]"}},
      {".a[][0]", {R"({"a": [[1, 2], [], 3, [4]]})", R"({"a": [[5]]})"}, {"1", "4", "5"}},
      {".a[18446744073709551615]", {R"({"a": [1]})"}, {}},
      // An emptied list stays empty through every later data stage.
      {"where(.a == 9) | .a | del(.b) | where(.c != 1)", {R"({"a": 1})"}, {}},
  });
}

// A del path that stops at a non-object, or that crosses an array, leaves the value as it was.
// Only the named key goes, and its siblings stay.
TEST(PipelineApply, Del) {
  check_data_cases({
      {"del(.a.b)",
       {R"({"a": {"b": 1, "c": 2}})", R"({"a": 5})", R"({"x": 1})", "[1, 2]", R"({"a": {"c": 3}})"},
       {R"({"a":{"c":2}})", R"({"a":5})", R"({"x":1})", "[1,2]", R"({"a":{"c":3}})"}},
      {"del(.a, .b)", {R"({"a": 1, "b": 2, "c": 3})"}, {R"({"c":3})"}},
      {"del(.a.b.c)",
       {R"({"a": {"b": {"c": 1, "d": 2}, "e": 3}})", R"({"a": {"b": [{"c": 1}]}})"},
       {R"({"a":{"b":{"d":2},"e":3}})", R"({"a":{"b":[{"c":1}]}})"}},
      // Later paths see the value as earlier ones left it.
      {"del(.a.b, .a)", {R"({"a": {"b": 1}, "z": 0})"}, {R"({"z":0})"}},
  });
}

// Against a number, the leaf is read as a number, so "200", "2e2" and "+200" equal 200 but "200 "
// does not. Against a string, leaf text is compared, so 1.0 fails == "1" while 1 passes, and null
// and true match "null" and "true". The text operators search the plain form of a number, so
// contains 1.0 finds "1" in "x1y" and in 10. Neither == nor != matches a missing key, an object,
// an array or a top-level non-object.
TEST(PipelineApply, Where) {
  check_data_cases({
      {"where(.status == 200)",
       {R"({"status": 200})", R"({"status": "200"})", R"({"status": 200.0})", R"({"status": "2e2"})",
        R"({"status": "+200"})", R"({"status": "200 "})", R"({"status": true})", R"({"status": [200]})", "{}",
        R"({"status": -200})"},
       {R"({"status":200})", R"({"status":"200"})", R"({"status":200.0})", R"({"status":"2e2"})",
        R"({"status":"+200"})"}},
      {"where(.status != 200)",
       {R"({"status": "abc"})", R"({"status": null})", "{}", R"({"status": {}})", R"({"status": 200})", "5"},
       {R"({"status":"abc"})", R"({"status":null})"}},
      {"where(.code == \"1\")",
       {R"({"code": 1.0})", R"({"code": 1})", R"({"code": "1"})"},
       {R"({"code":1})", R"({"code":"1"})"}},
      {"where(.code == 1)",
       {R"({"code": 1.0})", R"({"code": "1.0"})", R"({"code": "one"})"},
       {R"({"code":1.0})", R"({"code":"1.0"})"}},
      {"where(.v contains 1.0)",
       {R"({"v": "x1y"})", R"({"v": "x2y"})", R"({"v": 10})"},
       {R"({"v":"x1y"})", R"({"v":10})"}},
      {"where(.v starts_with 0.5)",
       {R"({"v": "0.5x"})", R"({"v": 0.55})", R"({"v": "x0.5"})"},
       {R"({"v":"0.5x"})", R"({"v":0.55})"}},
      {"where(.v ends_with \"\")",
       {R"({"v": ""})", R"({"v": "x"})", R"({"v": []})", R"({"w": ""})"},
       {R"({"v":""})", R"({"v":"x"})"}},
      {"where(.v contains \"B\")", {R"({"v": "abc"})", R"({"v": "aBc"})"}, {R"({"v":"aBc"})"}},
      {"where(.name == \"null\")",
       {R"({"name": null})", R"({"name": "null"})", R"({"name": "Null"})"},
       {R"({"name":null})", R"({"name":"null"})"}},
      {"where(.flag == \"true\")", {R"({"flag": true})", R"({"flag": false})"}, {R"({"flag":true})"}},
      {"where(.a.b == 1)", {R"({"a": [{"b": 1}]})", R"({"a": {"b": 1}})", R"({"a": 1})"}, {R"({"a":{"b":1}})"}},
      // A leaf that reads as NaN equals no number.
      {"where(.x == 5)", {R"({"x": "nan"})", R"({"x": "NaN"})", R"({"x": "5"})"}, {R"({"x":"5"})"}},
      {"where(.x != 5)",
       {R"({"x": "nan"})", R"({"x": "-NAN"})", R"({"x": "5"})"},
       {R"({"x":"nan"})", R"({"x":"-NAN"})"}},
      // The leaf text of 1e16 as a double is 1e+16; the plain form has no exponent.
      {"where(.v contains 10000000000000000)",
       {R"({"v": 1e16})", R"({"v": "10000000000000000"})"},
       {R"({"v":"10000000000000000"})"}},
      {"where(.v starts_with 0.0000001)", {R"({"v": "0.00000012"})", R"({"v": 1e-7})"}, {R"({"v":"0.00000012"})"}},
      {"where(.big == 18446744073709551615)",
       {R"({"big": 18446744073709551615})", R"({"big": 1})"},
       {R"({"big":18446744073709551615})"}},
  });
}

// The where test of one value on its own, as the stages run it.
TEST(PipelineApply, MatchesWhereOnOneValue) {
  // Holds a number, a string, an object and an array as leaves, so each case tests one kind.
  const Value value = parse_json(R"({"a": {"b": 200, "s": "x1y", "o": {}}, "l": [1]})");
  // Each WhereValue is built from either a double or a std::string, chosen by the literal in the
  // case.
  const struct {
    KeyPath path;
    WhereOp op;
    WhereValue x;
    bool matches;
  } cases[] = {
      {{"a", "b"}, WhereOp::Eq, 200.0, true},
      {{"a", "b"}, WhereOp::Eq, std::string("200"), true},
      {{"a", "b"}, WhereOp::Ne, 200.0, false},
      {{"a", "s"}, WhereOp::Contains, 1.0, true},  // searches for "1"
      {{"a", "s"}, WhereOp::StartsWith, std::string("x1"), true},
      {{"a", "s"}, WhereOp::EndsWith, std::string("x"), false},
      // No leaf: a missing key, an array or an object fails every operator.
      {{"a", "missing"}, WhereOp::Ne, 5.0, false},
      {{"l"}, WhereOp::Ne, 5.0, false},
      {{"a", "o"}, WhereOp::Ne, std::string("x"), false},
  };
  for (const auto& c : cases) {
    // The operator is printed as its integer so a failing case can be told apart.
    EXPECT_EQ(matches_where(value, c.path, c.op, c.x), c.matches) << c.path.back() << " " << static_cast<int>(c.op);
  }
}

// An empty path and a non-object root both come back unchanged. Removing the only key of a nested
// object leaves that object empty in place. The last expected text lists "a" before "b", although
// the input had "b" first.
TEST(PipelineApply, RemoveAtPathEdgeCases) {
  EXPECT_EQ(json::to_compact(remove_at_path(parse_json(R"({"a": 1})"), {})), R"({"a":1})");
  EXPECT_EQ(json::to_compact(remove_at_path(parse_json("[1]"), {"a"})), "[1]");
  EXPECT_EQ(json::to_compact(remove_at_path(parse_json(R"({"b": 1, "a": {"x": 2}, "c": 3})"), {"a", "x"})),
            R"({"a":{},"b":1,"c":3})");
}

// Expected option fields after applying a pipeline; nullopt means no stage of that kind appeared.
struct OptionCase {
  std::string pipeline;
  std::optional<std::uint64_t> top;
  Algorithm algorithm;
  std::optional<std::string> group_by;
  std::optional<std::string> label;
};

// A later top or label replaces an earlier one, and top(0) is kept as 0 rather than unset. A
// group_by after similar leaves the algorithm at Summarize with 0, while similar after group_by
// keeps Similar with 0.5. The key slot[1] is recorded as the text "slot[1]". Summarize with 0 is
// also expected when no algorithm stage is given.
TEST(PipelineApply, OptionStagesLastOfEachKindWins) {
  using A = Algorithm::Kind;
  const std::vector<OptionCase> cases = {
      {"top(3) | top(5)", 5, {A::Summarize, 0}, std::nullopt, std::nullopt},
      {"similar(0.5) | group_by(.k)", std::nullopt, {A::Summarize, 0}, "k", std::nullopt},
      {"group_by(.k) | similar(0.5)", std::nullopt, {A::Similar, 0.5}, "k", std::nullopt},
      {"patterns | label(.a) | schemas | label(.b) | top(0)", 0, {A::Schemas, 0}, std::nullopt, "b"},
      {"group_by(.a) | group_by(slot[1]) | outliers", std::nullopt, {A::Outliers, 0}, "slot[1]", std::nullopt},
      {"subtree | .x | top(1)", 1, {A::Subtree, 0}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = run_json(c.pipeline, {R"({"x": 1})"});
    ASSERT_TRUE(r.ok()) << c.pipeline;
    EXPECT_EQ(r.value().top, c.top) << c.pipeline;
    EXPECT_EQ(r.value().algorithm, c.algorithm) << c.pipeline;
    EXPECT_EQ(r.value().group_by, c.group_by) << c.pipeline;
    EXPECT_EQ(r.value().label, c.label) << c.pipeline;
  }
}

// Over line input, path, del and where stages are refused with their own messages, even when an
// option or algorithm stage comes first. With several, the message names the first data stage.
// Option and algorithm stages alone pass the input through.
TEST(PipelineApply, LinesRefuseDataStagesAndKeepOptions) {
  const std::string text = "first line\nsecond line";
  // Builds a fresh PipelineInput for each apply call, all over the same text.
  auto lines = [&] { return PipelineInput{PipelineInput::Lines{text, EntryParser(ParseMode::Block)}}; };
  const struct {
    std::string pipeline;
    std::string message;
  } refusals[] = {
      {"top(5) | .a",
       "path selection (e.g. '.foo[]') is only valid for JSON input; use --format json or omit path stages for "
       "line/block input"},
      {"del(.a)", "del() is only valid for JSON input"},
      {"summarize | where(.a == 1) | .b", "where() is only valid for JSON input"},
  };
  for (const auto& c : refusals) {
    auto r = apply_pipeline(stages_of(c.pipeline), lines());
    ASSERT_FALSE(r.ok()) << c.pipeline;
    EXPECT_EQ(r.error(), c.message);
  }
  for (const std::string pipeline :
       {"group_by(.k)", "label(.k)", "top(5)", "summarize | similar(0.2) | patterns", "outliers | schemas | subtree"}) {
    auto r = apply_pipeline(stages_of(pipeline), lines());
    ASSERT_TRUE(r.ok()) << pipeline;
    const auto& kept = std::get<PipelineInput::Lines>(r.value().input.data);
    // Equal data pointers show the kept text refers to the characters of text itself, so text has
    // to outlive the result.
    EXPECT_EQ(kept.text.data(), text.data());
    EXPECT_EQ(kept.text.size(), text.size());
    EXPECT_EQ(kept.parser.mode, ParseMode::Block);
  }
}

// Each group is its key text, its member count and its listed indices. null and "null" share a
// key, as do true and "true", while 1 and 1.0 stay apart. Arrays, objects, non-objects and values
// without the field are unmatched. Larger groups come first. The "1" group counts four members (0,
// 6, 7, 8) but lists only 0, 6 and 7. The field name is one top-level key taken as written.
TEST(PipelineApply, PartitionByField) {
  const struct {
    std::string field;
    std::vector<std::string> values;
    KeyedGroups groups;
    std::vector<std::size_t> unmatched;
  } cases[] = {
      {"k",
       {R"({"k": "x"})", R"({"k": null})", R"({"k": "null"})", R"({"k": [1]})", "7", R"({"j": 1})"},
       {{"null", 2, {1, 2}}, {"x", 1, {0}}},
       {3, 4, 5}},
      {"k",
       {R"({"k": 1})", R"({"k": 1.0})", R"({"k": {}})", R"({"k": true})", R"({"k": "true"})", R"({"k": -1})",
        R"({"k": 1})", R"({"k": 1})", R"({"k": 1})"},
       {{"1", 4, {0, 6, 7}}, {"true", 2, {3, 4}}, {"1.0", 1, {1}}, {"-1", 1, {5}}},
       {2}},
      // One top-level key: no splitting at "." and no nesting followed.
      {"a.b", {R"({"a": {"b": 1}})", R"({"a.b": 1})"}, {{"1", 1, {1}}}, {0}},
      {"slot[2]", {R"({"slot[2]": "s"})", "[]"}, {{"s", 1, {0}}}, {1}},
      {"k", {}, {}, {}},
  };
  for (const auto& c : cases) {
    const auto values = parse_all(c.values);
    // SIZE_MAX as the cap lets every unmatched index be listed.
    const FieldPartition p = partition_by_field(values, c.field, SIZE_MAX);
    EXPECT_EQ(p.groups, c.groups) << c.field;
    EXPECT_EQ(p.unmatched, c.unmatched) << c.field;
    EXPECT_EQ(p.unmatched_count, c.unmatched.size()) << c.field;
    // A cap lists only the first unmatched, and still counts them all.
    const FieldPartition capped = partition_by_field(values, c.field, 1);
    // The expected capped list is the first unmatched index, or empty when there is none.
    EXPECT_EQ(capped.unmatched,
              std::vector<std::size_t>(c.unmatched.begin(),
                                       c.unmatched.begin() + std::min<std::size_t>(1, c.unmatched.size())));
    EXPECT_EQ(capped.unmatched_count, c.unmatched.size());
  }
}

}  // namespace
}  // namespace morvane::pipeline
