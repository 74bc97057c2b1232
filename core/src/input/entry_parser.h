// Turning the input text of a call into records: entries for line and block
// input, JSON values for JSON input.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/entry.h"
#include "json/value.h"
#include "morvane/result.h"

namespace re2 {
class RE2;
}

namespace morvane {

// The line-start timestamp pattern. has_timestamp_prefix scans for it
// directly; the text is kept for what it documents and for checking the
// scanner against the compiled pattern.
inline constexpr std::string_view TIMESTAMP_RE =
    R"(^[\[\(]?\d{4}[-/]\d{2}[-/]\d{2}[T\s]\d{2}:\d{2}:\d{2})";

// True when the line begins with an optional "[" or "(", then
// dddd[-/]dd[-/]dd, "T" or one White_Space character, then dd:dd:dd, where d
// is any Unicode decimal digit.
bool has_timestamp_prefix(std::string_view line);

enum class ParseMode {
  Line,   // every line is one entry
  Block,  // an entry runs from one entry-start line to the line before the next
};

// Splits line or block text into entries. Lines end at "\n" (a "\r" right
// before it is dropped, any other "\r" is kept), a final "\n" opens no empty
// line, and lines are numbered from 1. Entries view the text, which must
// outlive them.
struct EntryParser {
  explicit EntryParser(ParseMode mode) : mode(mode) {}

  // The parser with `pattern` as its entry-start pattern (replacing any
  // earlier one; the mode is kept), or "Invalid entry pattern '{}': {}".
  Result<EntryParser> with_entry_pattern(std::string_view pattern) const;

  std::vector<Entry> parse(std::string_view text) const;

  // Searched anywhere in each line; absent unless with_entry_pattern set it.
  std::shared_ptr<const re2::RE2> entry_pattern;
  ParseMode mode;
};

// ---- One JSON document ------------------------------------------------------

// An object with at least two members, more than half of them objects.
// Text that does not read gives false.
bool is_json_map(std::string_view text);

// The member values and keys of an object, both in ascending key order.
Result<std::pair<std::vector<json::Value>, std::vector<std::string>>> parse_json_map(
    std::string_view text);

// An array's elements, or a list holding the one object.
Result<std::vector<json::Value>> parse_json_array(std::string_view text);

}  // namespace morvane
