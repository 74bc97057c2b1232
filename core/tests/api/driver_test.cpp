/*
 * Tests the driver's process_to_output, cost_preview_of and refusing_oversized. Each case builds
 * its options through options_for, runs line, block or JSON text, and checks the error text, the
 * metadata or the JSON of the built document. The order of the checks is itself tested: a bad
 * pipeline is reported before a bad entry pattern, and a bad entry pattern before empty input.
 */
#include "api/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>
#include "morvane/morvane.h"
#include "report/cost_preview.h"
#include "report/document_json.h"

namespace morvane {
namespace {

// Fixes the n-gram size at 2, the outlier threshold at 0 and the depth at 1, so that cases differ
// only in format and pipeline; an absent pipeline stays std::nullopt.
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

TEST(Driver, EntryPatternErrorComesAfterThePipelineAndBeforeEmptyInput) {
  // The entry pattern "(" does not compile, yet the input is empty: the pattern error must still
  // win over any empty-input error. rfind at position 0 checks only the message prefix, so the
  // rest of the message is not checked.
  ProcessOptions options = options_for(InputFormat{InputFormat::Block{"("}});
  auto bad_pattern = process_to_output("", options, std::nullopt);
  ASSERT_FALSE(bad_pattern.ok());
  EXPECT_EQ(bad_pattern.error().rfind("Invalid entry pattern '(': ", 0), 0u) << bad_pattern.error();

  // An empty pipeline, given together with the same bad pattern, reports the pipeline's parse
  // error instead, so the pipeline is checked first.
  options.pipeline = "";
  auto bad_pipeline = process_to_output("", options, std::nullopt);
  ASSERT_FALSE(bad_pipeline.ok());
  EXPECT_EQ(bad_pipeline.error(), "parse error at position 0: empty pipeline expression");

  // A pattern that compiles cuts entries where it matches.
  auto blocks = process_to_output("x\nERROR a\ny\nERROR b\n", options_for(InputFormat{InputFormat::Block{"ERROR"}}),
                                  std::nullopt);
  ASSERT_TRUE(blocks.ok()) << blocks.error();
  // Three entries: the line before the first match forms one entry, and each ERROR line starts
  // another.
  EXPECT_EQ(blocks.value().metadata.total_entries, 3u);
}

TEST(Driver, InputFileReachesOnlyTheRowsThatKeepIt) {
  struct Case {
    std::string_view input;
    InputFormat format;
    std::optional<std::string> pipeline;
    bool kept;
  };
  // kept says whether metadata.input_file is set. With line input only the group_by pipeline keeps
  // it, and every JSON case shown keeps it.
  const Case cases[] = {
      {"a 1\nb 2", LINE, std::nullopt, false},       {"a 1\nb 2", LINE, "group_by(slot[0])", true},
      {"a 1\nb 2", LINE, "similar(0.5)", false},     {"a 1\nb 2", LINE, "outliers", false},
      {R"([{"a": 1}])", JSON, std::nullopt, true},   {R"([{"a": 1}])", JSON, "schemas", true},
      {R"([{"a": 1}])", JSON, "group_by(.a)", true},
  };
  for (const Case& c : cases) {
    auto output = process_to_output(c.input, options_for(c.format, c.pipeline), "in.log");
    ASSERT_TRUE(output.ok()) << output.error();
    EXPECT_EQ(output.value().metadata.input_file.has_value(), c.kept) << c.pipeline.value_or("(none)");
  }
}

TEST(Driver, TopAndLabelActInThatOrderWhateverTheStageOrder) {
  const std::string_view values =
      R"([{"name": "n1", "a": 1}, {"name": "n2", "b": 1}, {"name": "n3", "c": 1},
          {"name": "n4", "d": 1}, {"name": "n5", "a": 2}])";
  // Putting top(2) first or last gives identical JSON. Two schemas survive, the first named n1 by
  // label(.name), and budget_applied records that top cut the output.
  auto a = process_to_output(values, options_for(JSON, "top(2) | label(.name) | schemas"), std::nullopt);
  auto b = process_to_output(values, options_for(JSON, "label(.name) | schemas | top(2)"), std::nullopt);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(to_json(a.value()), to_json(b.value()));
  const auto& schemas = std::get<AlgorithmResults::SchemaGrouped>(a.value().results.layout).schemas;
  ASSERT_EQ(schemas.size(), 2u);
  EXPECT_EQ(schemas[0].name, "n1");
  EXPECT_EQ(a.value().metadata.budget_applied, std::optional<bool>(true));
}

TEST(Driver, CostPreviewPricesTheDocumentItWouldBuild) {
  // The template road prices its items as it makes them, save under top.
  const std::string_view lines = "user 42 logged in\nuser 7 logged in\ndisk full\nid 5 at 10:00:00\n";
  for (const std::optional<std::string>& pipeline :
       {std::optional<std::string>(), std::optional<std::string>("patterns | top(1)"),
        std::optional<std::string>("outliers")}) {
    // The preview computed straight from the text must equal the preview derived from the full
    // output, with no pipeline, with a top-limited patterns pipeline and with outliers.
    const ProcessOptions options = options_for(LINE, pipeline);
    auto preview = cost_preview_of(lines, options);
    auto output = process_to_output(lines, options, std::nullopt);
    ASSERT_TRUE(preview.ok() && output.ok());
    EXPECT_EQ(to_json(preview.value()), to_json(cost_preview(output.value()))) << pipeline.value_or("(none)");
  }
  // The preview refuses empty input as well.
  EXPECT_EQ(cost_preview_of("", options_for(LINE)).error(), "Input is empty");
}

TEST(Driver, ASizeLimitReachedIsAnInputError) {
  // refusing_oversized turns a std::length_error into an input error, "Input too large: " followed
  // by the exception's message. It returns a normal result unchanged and lets other exceptions
  // propagate.
  const Result<int> refused = refusing_oversized(
      []() -> Result<int> { throw std::length_error("slot grouping makes at most 2^32 - 1 groups"); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Input too large: slot grouping makes at most 2^32 - 1 groups");
  EXPECT_EQ(refusing_oversized([]() -> Result<int> { return 7; }).value(), 7);
  // Other failures stay what they are.
  EXPECT_THROW((void)refusing_oversized([]() -> Result<int> { throw std::logic_error("bug"); }), std::logic_error);
}

}  // namespace
}  // namespace morvane
