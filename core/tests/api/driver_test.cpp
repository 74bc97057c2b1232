#include "api/driver.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "analyses/slot_groups.h"
#include "morvane/morvane.h"
#include "report/document_json.h"

namespace morvane {
namespace {

ProcessOptions options_for(InputFormat format, std::optional<std::string> pipeline = std::nullopt) {
  ProcessOptions options;
  options.pipeline = std::move(pipeline);
  options.input_format = std::move(format);
  options.ngram_size = 2;
  options.outlier_threshold = 0.0;
  options.depth = 1;
  return options;
}

const InputFormat LINE{InputFormat::Line{}};
const InputFormat JSON{InputFormat::Json{}};

std::vector<Entry> entries_of(const std::vector<std::string_view>& lines) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < lines.size(); ++i) entries.push_back(Entry::from_line(lines[i], i + 1));
  return entries;
}

TEST(SlotSelector, AcceptsOnlyTheExactForm) {
  constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> slot;
  };
  const Case cases[] = {
      {"slot[0]", 0},
      {"slot[007]", 7},
      {"slot[+3]", 3},
      {"slot[18446744073709551615]", MAX},
      {"slot[018446744073709551615]", MAX},
      {"slot[18446744073709551616]", std::nullopt},
      {"slot[99999999999999999999]", std::nullopt},
      {"slot[]", std::nullopt},
      {"slot[+]", std::nullopt},
      {"slot[++1]", std::nullopt},
      {"slot[-1]", std::nullopt},
      {"slot[1a]", std::nullopt},
      {"slot[ 1]", std::nullopt},
      {"slot[1] ", std::nullopt},
      {"slot[1", std::nullopt},
      {"Slot[1]", std::nullopt},
      {"slot1]", std::nullopt},
      {"level", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_slot_selector(c.text), c.slot) << c.text;
}

TEST(SlotGrouping, GroupsByTheValueTokenAtTheSlot) {
  const auto entries = entries_of({"ERROR a", "INFO b", "ERROR c", "INFO d", "WARN e", "Zeta",
                                   "alpha", "", "( ; )", "  ERROR  "});
  const SlotGroups by_first = partition_by_slot(entries, 0);
  const KeyedGroups expected = {{"ERROR", {0, 2, 9}}, {"INFO", {1, 3}}, {"WARN", {4}},
                                {"Zeta", {5}},        {"alpha", {6}}};
  EXPECT_EQ(by_first.groups, expected);
  EXPECT_EQ(by_first.ungrouped, (std::vector<std::size_t>{7, 8}));

  // Punctuation and whitespace do not count as slots.
  const SlotGroups by_second = partition_by_slot(entries_of({"x, y", "x (y)", "x", "x ;"}), 1);
  EXPECT_EQ(by_second.groups, (KeyedGroups{{"y", {0, 1}}}));
  EXPECT_EQ(by_second.ungrouped, (std::vector<std::size_t>{2, 3}));

  const SlotGroups far = partition_by_slot(entries, std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(far.groups.empty());
  EXPECT_EQ(far.ungrouped.size(), entries.size());
}

TEST(SlotGrouping, SortsByCountThenKeyBytes) {
  KeyedGroups groups = {{"\xC3\xA9t\xC3\xA9", {0}}, {"abc", {1}}, {"z", {2, 3}},
                        {"ab", {4}},                {"Z", {5}},   {"a", {6, 7}}};
  sort_slot_groups(groups);
  std::vector<std::string> keys;
  for (const auto& [key, members] : groups) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "z", "Z", "ab", "abc", "\xC3\xA9t\xC3\xA9"}));
}

TEST(Driver, EntryPatternErrorComesAfterThePipelineAndBeforeEmptyInput) {
  ProcessOptions options = options_for(InputFormat{InputFormat::Block{"("}});
  auto bad_pattern = process_to_output("", options, std::nullopt);
  ASSERT_FALSE(bad_pattern.ok());
  EXPECT_EQ(bad_pattern.error().rfind("Invalid entry pattern '(': ", 0), 0u) << bad_pattern.error();

  options.pipeline = "";
  auto bad_pipeline = process_to_output("", options, std::nullopt);
  ASSERT_FALSE(bad_pipeline.ok());
  EXPECT_EQ(bad_pipeline.error(), "parse error at position 0: empty pipeline expression");

  // A pattern that compiles cuts entries where it matches.
  auto blocks = process_to_output("x\nERROR a\ny\nERROR b\n",
                                  options_for(InputFormat{InputFormat::Block{"ERROR"}}),
                                  std::nullopt);
  ASSERT_TRUE(blocks.ok()) << blocks.error();
  EXPECT_EQ(blocks.value().metadata.total_entries, 3u);
}

TEST(Driver, InputFileReachesOnlyTheRowsThatKeepIt) {
  struct Case {
    std::string_view input;
    InputFormat format;
    std::optional<std::string> pipeline;
    bool kept;
  };
  const Case cases[] = {
      {"a 1\nb 2", LINE, std::nullopt, false},
      {"a 1\nb 2", LINE, "group_by(slot[0])", true},
      {"a 1\nb 2", LINE, "similar(0.5)", false},
      {"a 1\nb 2", LINE, "outliers", false},
      {R"([{"a": 1}])", JSON, std::nullopt, true},
      {R"([{"a": 1}])", JSON, "schemas", true},
      {R"([{"a": 1}])", JSON, "group_by(.a)", true},
  };
  for (const Case& c : cases) {
    auto output = process_to_output(c.input, options_for(c.format, c.pipeline), "in.log");
    ASSERT_TRUE(output.ok()) << output.error();
    EXPECT_EQ(output.value().metadata.input_file.has_value(), c.kept)
        << c.pipeline.value_or("(none)");
  }
}

TEST(Driver, TopAndLabelActInThatOrderWhateverTheStageOrder) {
  const std::string_view values =
      R"([{"name": "n1", "a": 1}, {"name": "n2", "b": 1}, {"name": "n3", "c": 1},
          {"name": "n4", "d": 1}, {"name": "n5", "a": 2}])";
  auto a = process_to_output(values, options_for(JSON, "top(2) | label(.name) | schemas"),
                             std::nullopt);
  auto b = process_to_output(values, options_for(JSON, "label(.name) | schemas | top(2)"),
                             std::nullopt);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(to_json(a.value()), to_json(b.value()));
  const auto& schemas = std::get<AlgorithmResults::SchemaGrouped>(a.value().results.layout).schemas;
  ASSERT_EQ(schemas.size(), 2u);
  EXPECT_EQ(schemas[0].name, "n1");
  EXPECT_EQ(a.value().metadata.budget_applied, std::optional<bool>(true));
}

TEST(EntryPoints, InputFormatNames) {
  struct Case {
    std::string_view name;
    int kind;  // variant index, -1 for refused
  };
  const Case cases[] = {{"json", 0},      {"line", 1},      {"text", 1},  {"log", 1},
                        {"block", 2},     {"multiline", 2}, {"JSON", -1}, {"Line", -1},
                        {" json", -1},    {"json ", -1},    {"", -1},     {"lines", -1},
                        {std::string_view("json\0", 5), -1}};
  for (const Case& c : cases) {
    auto format = input_format_from_str(c.name);
    if (c.kind < 0) {
      ASSERT_FALSE(format.ok()) << c.name;
      EXPECT_EQ(format.error(),
                "Unknown input format: '" + std::string(c.name) + "'. Use 'json', 'line', or 'block'");
    } else {
      ASSERT_TRUE(format.ok()) << c.name;
      EXPECT_EQ(static_cast<int>(format.value().kind.index()), c.kind) << c.name;
      if (c.kind == 2) {
        EXPECT_FALSE(std::get<InputFormat::Block>(format.value().kind).entry_pattern);
      }
    }
  }
}

}  // namespace
}  // namespace morvane
