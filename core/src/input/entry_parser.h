// The entry parser: line and block input cut into entries, a block entry
// starting at a line with a timestamp or one that the caller's pattern finds.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "input/entry.h"
#include "morvane/result.h"

namespace re2 {
class RE2;
}

namespace morvane {

// The line-start timestamp pattern. has_timestamp_prefix scans for it
// directly; the text is kept for what it documents and for checking the
// scanner against the compiled pattern.
inline constexpr std::string_view TIMESTAMP_RE = R"(^[\[\(]?\d{4}[-/]\d{2}[-/]\d{2}[T\s]\d{2}:\d{2}:\d{2})";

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

}  // namespace morvane
