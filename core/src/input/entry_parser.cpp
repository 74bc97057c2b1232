#include "input/entry_parser.h"

#include <re2/re2.h>

#include <bit>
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

// The number of "\n" bytes.
std::size_t count_line_feeds(std::string_view text) {
  std::size_t total = 0;
  std::size_t block = 0;
  for (; block + 64 <= text.size(); block += 64) total += std::popcount(bytes::line_feed_mask(text.data() + block));
  for (std::size_t i = block; i < text.size(); ++i) total += text[i] == '\n';
  return total;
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

bool EntryParser::starts_entry(std::string_view line) const {
  if (!entry_pattern) return has_timestamp_prefix(line);
  return entry_pattern->Match(line, 0, line.size(), RE2::UNANCHORED, nullptr, 0);
}

std::optional<std::uint64_t> EntryParser::first_start(std::string_view text) const {
  if (mode == ParseMode::Line) return std::nullopt;
  // With a pattern the first line opens the first entry anyway; when no
  // later line starts one, the text would be a single entry and is read line
  // by line instead.
  const std::uint64_t skip = entry_pattern ? 1 : 0;
  std::optional<std::uint64_t> found;
  for_each_line(text, 1, [&](std::string_view line, std::uint64_t n) {
    if (n <= skip || !starts_entry(line)) return true;
    found = n;
    return false;
  });
  return found;
}

std::vector<Entry> EntryParser::parse(std::string_view text) const {
  const std::optional<std::uint64_t> start = first_start(text);
  std::vector<Entry> entries;
  if (!start) {
    // One entry per "\n", plus one for an unterminated last line.
    entries.reserve(count_line_feeds(text) + 1);
    advise_huge_pages(entries.data(), entries.capacity() * sizeof(Entry));
  }
  auto add = [&entries](Entry&& entry) { entries.push_back(std::move(entry)); };
  entries_from(text, start, add);
  return entries;
}

}  // namespace morvane
