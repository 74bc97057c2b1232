#include "input/entry_parser.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/huge_pages.h"
#include "base/text.h"
#include "base/unicode_regex.h"

namespace morvane {
namespace {

// ---- Timestamp prefix -----------------------------------------------------

using text::digits;

// Consumes one byte at `i` when it is `a` or `b`.
bool either(std::string_view s, std::size_t& i, char a, char b) {
  if (i >= s.size() || (s[i] != a && s[i] != b)) return false;
  ++i;
  return true;
}

// Consumes "T" or one White_Space character at `i`.
bool date_time_separator(std::string_view s, std::size_t& i) {
  if (i >= s.size()) return false;
  if (s[i] == 'T') {
    ++i;
    return true;
  }
  const text::Decoded d = text::decode(s, i);
  if (!text::is_white_space(d.cp)) return false;
  i += d.length;
  return true;
}

// ---- Lines ----------------------------------------------------------------

// Calls f(line, number) for each line of `text`, numbering from `number`,
// until f returns false.
template <class F>
void for_each_line(std::string_view text, std::uint64_t number, F&& f) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (nl == nullptr) {
      f(std::string_view(p, static_cast<std::size_t>(end - p)), number);
      return;
    }
    const char* stop = (nl > p && nl[-1] == '\r') ? nl - 1 : nl;
    if (!f(std::string_view(p, static_cast<std::size_t>(stop - p)), number++)) return;
    p = nl + 1;
  }
}

// The number of "\n" bytes. Counted in runs of 255 bytes into a one-byte
// sum, a form compilers turn into wide vector compares; std::count with its
// full-width counter is about twice as slow here.
std::size_t count_line_feeds(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t total = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = std::min(n, i + 255);
    unsigned char run = 0;
    for (; i < end; ++i) run = static_cast<unsigned char>(run + (p[i] == '\n'));
    total += run;
  }
  return total;
}

std::vector<Entry> parse_lines(std::string_view text) {
  std::vector<Entry> entries;
  // One entry per "\n", plus one for an unterminated last line.
  entries.reserve(count_line_feeds(text) + 1);
  advise_huge_pages(entries.data(), entries.capacity() * sizeof(Entry));
  for_each_line(text, 1, [&](std::string_view line, std::uint64_t n) {
    entries.push_back(Entry::from_line(line, n));
    return true;
  });
  return entries;
}

// Where an entry-start line begins: its byte offset and its line number.
struct LineStart {
  std::size_t offset;
  std::uint64_t number;
};

// The first line after the first `skip` lines that starts an entry.
template <class IsStart>
std::optional<LineStart> first_start(std::string_view text, std::uint64_t skip, IsStart&& is_start) {
  std::optional<LineStart> found;
  for_each_line(text, 1, [&](std::string_view line, std::uint64_t n) {
    if (n <= skip || !is_start(line)) return true;
    found = LineStart{static_cast<std::size_t>(line.data() - text.data()), n};
    return false;
  });
  return found;
}

// Groups the lines into entries given the first entry-start line: the lines
// before it form one entry, and from it on every start line opens a new one.
template <class IsStart>
std::vector<Entry> group_lines(std::string_view text, LineStart start, IsStart&& is_start) {
  std::vector<Entry> entries;
  const auto add = [&entries](std::string_view line, std::uint64_t n, bool opens) {
    if (opens || entries.empty()) {
      entries.push_back(Entry::from_line(line, n));
    } else {
      entries.back().append_line(line);
    }
  };
  for_each_line(text.substr(0, start.offset), 1, [&](std::string_view line, std::uint64_t n) {
    add(line, n, false);
    return true;
  });
  bool first = true;
  for_each_line(text.substr(start.offset), start.number, [&](std::string_view line, std::uint64_t n) {
    add(line, n, first || is_start(line));
    first = false;
    return true;
  });
  return entries;
}

}  // namespace

bool has_timestamp_prefix(std::string_view s) {
  std::size_t i = 0;
  if (!s.empty() && (s[0] == '[' || s[0] == '(')) i = 1;
  return digits(s, i, 4) && either(s, i, '-', '/') && digits(s, i, 2) && either(s, i, '-', '/') && digits(s, i, 2) &&
         date_time_separator(s, i) && digits(s, i, 2) && either(s, i, ':', ':') && digits(s, i, 2) &&
         either(s, i, ':', ':') && digits(s, i, 2);
}

Result<EntryParser> EntryParser::with_entry_pattern(std::string_view pattern) const {
  auto compiled = regex::compile(pattern);
  if (!compiled) {
    std::string message = "Invalid entry pattern '";
    message.append(pattern);
    message.append("': ");
    message.append(compiled.error());
    return Error{std::move(message)};
  }
  EntryParser parser = *this;
  parser.entry_pattern = std::move(compiled).value();
  return parser;
}

std::vector<Entry> EntryParser::parse(std::string_view text) const {
  if (mode == ParseMode::Line) return parse_lines(text);
  if (entry_pattern) {
    const RE2& re = *entry_pattern;
    const auto matches = [&re](std::string_view line) {
      return re.Match(line, 0, line.size(), RE2::UNANCHORED, nullptr, 0);
    };
    // The first line opens the first entry anyway; when no later line starts
    // one, the text would be a single entry and is read line by line instead.
    const std::optional<LineStart> start = first_start(text, 1, matches);
    if (!start) return parse_lines(text);
    return group_lines(text, *start, matches);
  }
  const std::optional<LineStart> start = first_start(text, 0, has_timestamp_prefix);
  if (!start) return parse_lines(text);
  return group_lines(text, *start, has_timestamp_prefix);
}

}  // namespace morvane
