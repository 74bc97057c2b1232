// The library's entry points: one per service, each taking the whole input
// text and an output format name and returning the rendered report or one
// English message.
#pragma once

#include <string>
#include <string_view>

#include "morvane/options.h"
#include "morvane/result.h"

namespace morvane {

// "json"; "line", "text", "log"; "block", "multiline" (byte for byte).
Result<InputFormat> input_format_from_str(std::string_view name);

// Runs the analysis and renders the result document as "json", "markdown"
// or "md".
Result<std::string> process(std::string_view input, const ProcessOptions& options, std::string_view format);

// Describes the fields of the input.
Result<std::string> discover_formatted(std::string_view input, const InputFormat& input_format,
                                       std::string_view format);

// Runs the analysis and renders the token cost of its report.
Result<std::string> cost_preview_formatted(std::string_view input, const ProcessOptions& options,
                                           std::string_view format);

}  // namespace morvane
