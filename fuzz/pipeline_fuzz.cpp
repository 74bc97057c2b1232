// The pipeline parser on arbitrary text: every input either parses to stages
// that keep the parser's shape promises, or fails with one of its messages at
// a byte offset inside the text (the end offset for the two string-literal
// messages) or at END_OF_INPUT. A parsed text, joined to itself by a pipe,
// parses to its stages twice.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"
#include "pipeline/parser.h"

namespace {

using namespace morvane::pipeline;

// Messages reported at a byte offset.
constexpr std::string_view kPositioned[] = {
    "unexpected '='; did you mean '=='?",
    "unexpected '!'; did you mean '!='?",
    "invalid integer literal '",
    "unexpected character '",
    "expected ",
    "standalone '.' is not a valid stage; did you mean '.field[]'?",
    "unexpected token ",
    "similar() requires a float threshold, got ",
    "top() requires an integer argument, got ",
    "unknown where operator '",
    "unknown verb '",
    "empty pipeline expression",
};

// Messages reported when the tokens run out.
constexpr std::string_view kAtEnd[] = {
    "unexpected end of pipeline",
    "unexpected end of input inside '['",
    "similar() requires a float threshold",
    "top() requires an integer argument",
    "expected operator after field path in where()",
    "expected value in where()",
    "expected integer index in slot[N], got end of input",
};

bool valid_error(const ParseError& e, std::string_view text) {
  const bool ran_out = e.message.ends_with(", got end of input");
  if (e.position == END_OF_INPUT) {
    for (std::string_view m : kAtEnd) {
      if (e.message == m) return true;
    }
    return e.message.starts_with("expected ") && ran_out;
  }
  if (ran_out) return false;
  if (e.message == "unterminated string literal" || e.message == "unexpected end of input in string literal") {
    return e.position == text.size();
  }
  if (e.message == "empty pipeline expression") return e.position == 0;
  return e.position < text.size() && morvane::fuzz::starts_with_any(kPositioned, e.message);
}

bool valid_stage(const Stage& stage) {
  if (const auto* select = std::get_if<PathSelect>(&stage)) {
    return !select->segments.empty() && std::holds_alternative<Field>(select->segments.front());
  }
  if (const auto* del = std::get_if<Del>(&stage)) {
    if (del->paths.empty()) return false;
    for (const KeyPath& path : del->paths) {
      if (path.empty()) return false;
    }
    return true;
  }
  if (const auto* where = std::get_if<Where>(&stage)) return !where->path.empty();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = parse_pipeline(text);
  if (!parsed.ok()) {
    if (!valid_error(parsed.error(), text)) std::abort();
    return 0;
  }
  const std::vector<Stage>& stages = parsed.value();
  if (stages.empty()) std::abort();
  for (const Stage& stage : stages) {
    if (!valid_stage(stage)) std::abort();
  }
  const std::string twice = std::string(text) + " | " + std::string(text);
  auto again = parse_pipeline(twice);
  if (!again.ok() || again.value().size() != 2 * stages.size()) std::abort();
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (!(again.value()[i] == stages[i]) || !(again.value()[stages.size() + i] == stages[i])) std::abort();
  }
  return 0;
}
