/*
 * Out-of-line members of Entry: moving a span into its own heap record when it outgrows the
 * compact fields, and walks over an entry's lines that count, number and join them.
 */
#include "input/entry.h"

#include <algorithm>

namespace morvane {

void Entry::set_wide(std::string_view span, std::uint64_t line_number, bool several_lines) {
  // A wide entry's record is overwritten in place; otherwise one is allocated, and size_ set to
  // kWide marks it for the destructor and release to delete.
  if (is_wide()) {
    *wide_ = Wide{span, line_number, several_lines};
  } else {
    wide_ = new Wide{span, line_number, several_lines};
    size_ = kWide;
  }
}

std::size_t Entry::line_count() const {
  if (!several_lines()) return 1;
  const std::string_view s = span();
  return 1 + static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

std::vector<std::uint64_t> Entry::line_numbers() const {
  std::vector<std::uint64_t> numbers(line_count());
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = line_number(i);
  return numbers;
}

std::size_t Entry::joined_size() const {
  std::size_t n = 0;
  std::size_t lines = 0;
  for_each_line([&](std::string_view l) {
    n += l.size();
    ++lines;
  });
  // for_each_line visits at least one line, so this adds one "\n" between each pair: lines "ab"
  // and "cd" give 2 + 2 + 1 = 5.
  return n + lines - 1;
}

void Entry::append_content(std::string& out) const {
  bool first = true;
  for_each_line([&](std::string_view l) {
    if (!first) out.push_back('\n');
    out.append(l);
    first = false;
  });
}

std::optional<std::string_view> Entry::content_in_input() const {
  const std::string_view s = span();
  if (several_lines() && s.find("\r\n") != std::string_view::npos) return std::nullopt;
  return s;
}

std::string Entry::content() const {
  if (!several_lines()) return std::string(span());
  std::string out;
  out.reserve(content_size());
  append_content(out);
  return out;
}

}  // namespace morvane
