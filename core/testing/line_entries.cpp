#include "testing/line_entries.h"

namespace morvane::testing {

std::vector<Entry> line_entries(const std::vector<std::string_view>& lines, std::uint64_t first) {
  std::vector<Entry> entries;
  for (std::string_view l : lines) entries.push_back(Entry::from_line(l, first++));
  return entries;
}

Entry block_entry(const std::vector<std::string_view>& lines, std::uint64_t first) {
  Entry e = Entry::from_line(lines.at(0), first);
  for (std::size_t i = 1; i < lines.size(); ++i) e.append_line(lines[i]);
  return e;
}

}  // namespace morvane::testing
