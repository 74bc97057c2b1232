// The three entry points over every input kind, analysis and format. The
// fuzzer's bytes are read as eight control bytes (entry point, input kind,
// format, budget, n-gram size, outlier threshold, depth), then an optional
// entry-start pattern and pipeline, each ended by a NUL, then the input text.
// Every call returns a report (a JSON document that reads back, for the
// "json" format, given UTF-8 texts) or one of the messages a call may end
// with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text.h"
#include "json/reader.h"
#include "messages.h"
#include "morvane/morvane.h"

namespace {

using namespace morvane;

constexpr std::string_view kFormats[] = {"json", "markdown", "md", "JSON"};

constexpr std::string_view kMessages[] = {
    "parse error at position ",
    "Failed to parse JSON map: JSON parse error: ",
    "Failed to parse JSON array: JSON parse error: ",
    "Failed to parse JSON array: Expected JSON array or object, got other type",
    "Failed to parse JSON: ",
    "Invalid entry pattern '",
    "No JSON objects found in input",
    "Input is empty",
    "ngram_size must be at least 1",
    "path selection (e.g. '.foo[]') is only valid for JSON input",
    "del() is only valid for JSON input",
    "where() is only valid for JSON input",
    "group_by(.",
    "the 'schemas' and 'subtree' algorithms require JSON input; use --format json",
    "the 'patterns' algorithm requires line or block input; use --format line or --format block",
    "the 'outliers' algorithm requires line or block input; use --format line or --format block",
    "Unknown format: JSON. Use 'json' or 'markdown'",
};

std::uint64_t wide(std::uint8_t b) {
  switch (b % 8) {
    case 0: return 0;
    case 1: return std::numeric_limits<std::uint64_t>::max();
    case 2: return std::uint64_t{1} << 63;
    default: return b / 8;
  }
}

// The next NUL-ended field, or nothing when the text has no NUL left.
std::optional<std::string_view> field(std::string_view& rest) {
  const std::size_t nul = rest.find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  std::string_view out = rest.substr(0, nul);
  rest.remove_prefix(nul + 1);
  return out;
}

// Input texts are UTF-8; reports are only checked for well-formed JSON
// when every text given was.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const text::Decoded d = text::decode(s, i);
    if (d.cp == U'\uFFFD' && s.substr(i, 3) != "\xEF\xBF\xBD") return false;
    i += d.length;
  }
  return true;
}

[[noreturn]] void fail(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(what.size()), what.data(), static_cast<int>(text.size()),
               text.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 8, size - 8);
  const std::uint8_t call = data[0] % 3;
  const std::uint8_t kind = data[1] % 4;
  const std::string_view format = kFormats[data[2] % 4];

  ProcessOptions options;
  switch (kind) {
    case 0: options.input_format = InputFormat{InputFormat::Json{}}; break;
    case 1: options.input_format = InputFormat{InputFormat::Line{}}; break;
    case 2: options.input_format = InputFormat{InputFormat::Block{}}; break;
    default: {
      std::optional<std::string_view> pattern = field(rest);
      options.input_format = InputFormat{InputFormat::Block{std::string(pattern.value_or(""))}};
    }
  }
  if (data[3] & 1) options.budget = wide(data[3] >> 1);
  if (data[4] & 1) {
    if (std::optional<std::string_view> pipeline = field(rest)) options.pipeline = std::string(*pipeline);
  }
  options.ngram_size = wide(data[5]);
  options.outlier_threshold = static_cast<std::int8_t>(data[6]) / 16.0;
  options.depth = wide(data[7]);

  const std::string_view input = rest;
  const bool utf8 = valid_utf8(std::string_view(reinterpret_cast<const char*>(data) + 8, size - 8));
  Result<std::string> out = call == 0   ? process(input, options, format)
                            : call == 1 ? discover_formatted(input, options.input_format, format)
                                        : cost_preview_formatted(input, options, format);
  if (!out.ok()) {
    if (!fuzz::starts_with_any(kMessages, out.error())) fail("unlisted message", out.error());
    if (out.error().starts_with("Unknown format: ") && format != "JSON") fail("format refused", out.error());
    return 0;
  }
  if (format == "JSON" || out.value().empty()) fail("unexpected report", out.value());
  if (format == "json" && utf8) {
    if (auto read = json::parse(out.value()); !read.ok()) fail(read.error(), out.value());
  }
  return 0;
}
