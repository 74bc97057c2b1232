// The library's entry points: one per service, each taking the whole input
// text and an output format name and returning the rendered report or one
// English message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "result.h"

namespace morvane {

// The kind of the input text.
struct InputFormat {
  struct Json {};  // one whole JSON document
  struct Line {};  // one entry per text line
  struct Block {   // multi-line entries
    // The regular expression that starts a new entry; absent means
    // "a line that begins with a timestamp".
    std::optional<std::string> entry_pattern;
  };
  std::variant<Json, Line, Block> kind;
};

// The settings of one analysis. The record has no defaults of its own: the
// caller fills every field.
struct ProcessOptions {
  std::optional<std::uint64_t> budget;  // maximum output lines
  std::optional<std::string> pipeline;  // pipeline expression
  InputFormat input_format;
  std::uint64_t ngram_size = 0;
  double outlier_threshold = 0.0;  // 0.0 or below: automatic
  std::uint64_t depth = 0;         // signature depth of schema clustering
};

// "json"; "line", "text", "log"; "block", "multiline" (byte for byte).
Result<InputFormat> input_format_from_str(std::string_view name);

// Runs the analysis and renders the result document as "json", "markdown"
// or "md".
Result<std::string> process(std::string_view input, const ProcessOptions& options,
                            std::string_view format);

// Describes the fields of the input.
Result<std::string> discover_formatted(std::string_view input, const InputFormat& input_format,
                                       std::string_view format);

// Runs the analysis and renders the token cost of its report.
Result<std::string> cost_preview_formatted(std::string_view input, const ProcessOptions& options,
                                           std::string_view format);

}  // namespace morvane
