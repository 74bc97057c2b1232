// The JSON reader on arbitrary bytes: every input either reads to a value
// whose compact text reads back to an equal value, or fails with one of the
// reader's error texts.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

namespace {

using morvane::json::Value;

constexpr std::string_view kDescriptions[] = {
    "EOF while parsing a list",
    "EOF while parsing an object",
    "EOF while parsing a string",
    "EOF while parsing a value",
    "expected `:`",
    "expected `,` or `]`",
    "expected `,` or `}`",
    "expected ident",
    "expected value",
    "invalid escape",
    "invalid number",
    "number out of range",
    "invalid unicode code point",
    "control character (\\u0000-\\u001F) found while parsing a string",
    "key must be a string",
    "lone leading surrogate in hex escape",
    "trailing comma",
    "trailing characters",
    "unexpected end of hex escape",
    "recursion limit exceeded",
};

bool is_reader_error(std::string_view message) {
  for (std::string_view d : kDescriptions) {
    if (message.substr(0, d.size()) != d) continue;
    std::string_view rest = message.substr(d.size());
    if (rest.substr(0, 9) != " at line ") continue;
    return rest.find(" column ") != std::string_view::npos;
  }
  return false;
}

// Floats may read back one unit in the last place off: the reader forms
// them by a fast rule that is not always the nearest double.
bool same(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  if (a.kind() == Value::Kind::F64) {
    const double x = *a.as_f64(), y = *b.as_f64();
    return x == y || std::fabs(x - y) <= std::fabs(x) * 4e-16;
  }
  if (const auto arr = a.as_array()) {
    const auto& other = *b.as_array();
    if (arr->size() != other.size()) return false;
    for (std::size_t i = 0; i < arr->size(); ++i) {
      if (!same((*arr)[i], other[i])) return false;
    }
    return true;
  }
  if (const auto obj = a.as_object()) {
    const auto& other = *b.as_object();
    if (obj->size() != other.size()) return false;
    for (std::size_t i = 0; i < obj->size(); ++i) {
      if ((*obj)[i].key != other[i].key || !same((*obj)[i].value, other[i].value)) return false;
    }
    return true;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = morvane::json::parse(text);
  if (!parsed.ok()) {
    if (!is_reader_error(parsed.error())) std::abort();
    return 0;
  }
  const std::string compact = morvane::json::to_compact(parsed.value());
  auto again = morvane::json::parse(compact);
  if (!again.ok() || !same(parsed.value(), again.value())) std::abort();
  return 0;
}
