// The entry parser: line and block input cut into entries, a block entry
// starting at a line with a timestamp or one that the caller's pattern finds.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes.h"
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

  // Calls f(Entry&&) for each entry that parse lists, in the same order, as
  // soon as the entry is complete: a caller that reads each entry once needs
  // no list of them all.
  template <class F>
  void for_each_entry(std::string_view text, F&& f) const {
    entries_from(text, first_start(text), f);
  }

  // Searched anywhere in each line; absent unless with_entry_pattern set it.
  std::shared_ptr<const re2::RE2> entry_pattern;
  ParseMode mode;

 private:
  // Whether `line` opens an entry in block mode.
  bool starts_entry(std::string_view line) const;
  // The number of the first line of a block text that starts an entry (past
  // the first line, which opens one anyway, for a pattern), or none when the
  // text is read one entry per line, as it always is in line mode.
  std::optional<std::uint64_t> first_start(std::string_view text) const;
  // for_each_entry once first_start is known.
  template <class F>
  void entries_from(std::string_view text, std::optional<std::uint64_t> start, F& f) const;
};

// Calls f(offset) for each "\n" of `text` in order, until f returns false.
// The text is taken 64 bytes at a time and the line feeds of each block are
// visited by their bits: logs of short or empty lines would otherwise pay
// one memchr call per line.
template <class F>
void for_each_line_feed(std::string_view text, F&& f) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  std::size_t block = 0;
  for (; block + 64 <= n; block += 64) {
    for (std::uint64_t mask = bytes::line_feed_mask(p + block); mask != 0; mask &= mask - 1) {
      if (!f(block + static_cast<std::size_t>(std::countr_zero(mask)))) return;
    }
  }
  for (std::size_t i = block; i < n; ++i) {
    if (p[i] == '\n' && !f(i)) return;
  }
}

// Calls f(line, number) for each line of `text`, numbering from `number`,
// until f returns false.
template <class F>
void for_each_line(std::string_view text, std::uint64_t number, F&& f) {
  std::size_t start = 0;
  bool stopped = false;
  for_each_line_feed(text, [&](std::size_t nl) {
    const std::size_t stop = (nl > start && text[nl - 1] == '\r') ? nl - 1 : nl;
    stopped = !f(text.substr(start, stop - start), number++);
    start = nl + 1;
    return !stopped;
  });
  if (!stopped && start < text.size()) f(text.substr(start), number);
}

template <class F>
void EntryParser::entries_from(std::string_view text, std::optional<std::uint64_t> start, F& f) const {
  if (!start) {
    for_each_line(text, 1, [&f](std::string_view line, std::uint64_t n) {
      f(Entry::from_line(line, n));
      return true;
    });
    return;
  }
  // The lines before the first start line form one entry, and from it on
  // every start line opens a new one.
  Entry entry;
  for_each_line(text, 1, [&](std::string_view line, std::uint64_t n) {
    if (n == 1 || n == *start || (n > *start && starts_entry(line))) {
      if (n > 1) f(std::move(entry));
      entry = Entry::from_line(line, n);
    } else {
      entry.append_line(line);
    }
    return true;
  });
  f(std::move(entry));
}

}  // namespace morvane
