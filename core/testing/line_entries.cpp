#include "testing/line_entries.h"

#include <deque>
#include <string>

namespace morvane::testing {

std::vector<Entry> line_entries(const std::vector<std::string_view>& lines, std::uint64_t first) {
  std::vector<Entry> entries;
  for (std::string_view l : lines) entries.push_back(Entry::from_line(l, first++));
  return entries;
}

Entry block_entry(const std::vector<std::string_view>& lines, std::uint64_t first) {
  // An entry views its lines where they stand in one text: the text they
  // would come from, kept for the rest of the program. A line ending in
  // "\r" keeps it only before "\r\n".
  static std::deque<std::string> texts;
  std::string& text = texts.emplace_back();
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += lines[i - 1].ends_with('\r') ? "\r\n" : "\n";
    starts.push_back(text.size());
    text += lines[i];
  }
  const std::string_view all = text;
  Entry e = Entry::from_line(all.substr(starts.at(0), lines[0].size()), first);
  for (std::size_t i = 1; i < lines.size(); ++i) e.append_line(all.substr(starts[i], lines[i].size()));
  return e;
}

}  // namespace morvane::testing
