/*
 * Public entry points that turn input text into rendered strings. Each one runs its work inside
 * refusing_oversized, so that reaching a size limit becomes an input error. Any error is returned
 * unchanged, and only after success is the result rendered as JSON or Markdown by format name.
 * input_format_from_str maps input format names and their aliases to the three input kinds.
 */
#include "morvane/morvane.h"

#include <utility>

#include "api/driver.h"
#include "discover/discover.h"
#include "report/cost_preview.h"
#include "report/document_json.h"
#include "report/markdown.h"

namespace morvane {
namespace {

// Renders a finished report by the output format name. The name is looked
// at only here, once the work has succeeded, so an error of the analysis
// wins over an unknown name.
template <class Report, class ToMarkdown>
Result<std::string> render(const Report& report, std::string_view format, ToMarkdown to_markdown) {
  // Every report type goes through to_json, while each caller supplies its own Markdown renderer;
  // "md" is an alias of "markdown".
  if (format == "json") return to_json(report);
  if (format == "markdown" || format == "md") return to_markdown(report);
  return Error{"Unknown format: " + std::string(format) + ". Use 'json' or 'markdown'"};
}

}  // namespace

Result<InputFormat> input_format_from_str(std::string_view name) {
  if (name == "json") return InputFormat{InputFormat::Json{}};
  // "text" and "log" are aliases of "line", and "multiline" is an alias of "block".
  if (name == "line" || name == "text" || name == "log") return InputFormat{InputFormat::Line{}};
  if (name == "block" || name == "multiline") return InputFormat{InputFormat::Block{}};
  return Error{"Unknown input format: '" + std::string(name) + "'. Use 'json', 'line', or 'block'"};
}

Result<std::string> process(std::string_view input, const ProcessOptions& options, std::string_view format) {
  // No input file name is passed, so builds that copy one into the metadata get none.
  auto output = refusing_oversized([&] { return process_to_output(input, options, std::nullopt); });
  if (!output.ok()) return std::move(output).take_error();
  return render(output.value(), format, [](const AnalysisOutput& doc) { return MarkdownFormatter::format(doc); });
}

Result<std::string> discover_formatted(std::string_view input, const InputFormat& input_format,
                                       std::string_view format) {
  auto report = refusing_oversized([&] { return discover(input, input_format); });
  if (!report.ok()) return std::move(report).take_error();
  return render(report.value(), format, [](const DiscoverOutput& r) { return r.to_markdown(); });
}

Result<std::string> cost_preview_formatted(std::string_view input, const ProcessOptions& options,
                                           std::string_view format) {
  auto report = refusing_oversized([&] { return cost_preview_of(input, options); });
  if (!report.ok()) return std::move(report).take_error();
  return render(report.value(), format, [](const CostPreviewOutput& r) { return r.to_markdown(); });
}

}  // namespace morvane
