// The entry parser on arbitrary text, in line or block mode, with or without
// an entry-start pattern (the first bytes choose): the entries hold every
// line of the text in order, numbered from 1, and an entry starts exactly at
// the lines the mode says. The JSON document readers of the same module
// fail only with their listed messages.
#include <re2/re2.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "input/entry_parser.h"
#include "input/json_roots.h"
#include "json/reader.h"

namespace {

using namespace morvane;

// The lines of `text` as the parser defines them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool is_reader_failure(std::string_view message, std::string_view prefix) {
  if (!message.starts_with(prefix)) return false;
  return message.find(" at line ") != std::string_view::npos && message.find(" column ") != std::string_view::npos;
}

void check_json_readers(std::string_view text) {
  Result<json::Value> document = json::parse(text);
  if (!document) {
    if (!is_reader_failure(document.error(), "")) std::abort();
    return;
  }
  const json::Value& root = document.value();
  // A map stands for its member values, an array for its elements, any
  // other object for itself.
  const std::size_t expected = is_json_map(root)  ? root.as_object()->size()
                               : root.is_array()  ? root.as_array()->size()
                               : root.is_object() ? 1
                                                  : 0;
  auto values = root_values(root);
  if (values.ok() ? values.value().size() != expected
                  : expected != 0 || values.error() != "Expected JSON array or object, got other type") {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::uint8_t control = data[0];
  EntryParser parser(control & 1 ? ParseMode::Block : ParseMode::Line);
  if (control & 2) {
    if (rest.empty()) return 0;
    const std::size_t length = static_cast<std::uint8_t>(rest[0]) % rest.size();
    const std::string_view pattern = rest.substr(1, length);
    rest.remove_prefix(1 + pattern.size());
    auto with = parser.with_entry_pattern(pattern);
    if (!with.ok()) {
      const std::string head = "Invalid entry pattern '" + std::string(pattern) + "': ";
      if (!with.error().starts_with(head) || with.error().size() == head.size()) std::abort();
      return 0;
    }
    parser = std::move(with).value();
    if (parser.entry_pattern == nullptr || parser.mode != (control & 1 ? ParseMode::Block : ParseMode::Line)) {
      std::abort();
    }
  }
  const std::string_view text = rest;
  const std::vector<Entry> entries = parser.parse(text);
  const std::vector<std::string_view> lines = lines_of(text);

  // Where each line opens an entry. Line mode: every line. Block mode: find
  // the first start line (after the first line when a pattern is given);
  // without one every line is an entry of its own, otherwise the lines
  // before it form one entry and from it on each start line opens one.
  std::vector<bool> opens(lines.size(), true);
  if (parser.mode == ParseMode::Block) {
    std::vector<bool> starts(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      starts[i] = parser.entry_pattern != nullptr
                      ? parser.entry_pattern->Match(lines[i], 0, lines[i].size(), RE2::UNANCHORED, nullptr, 0)
                      : has_timestamp_prefix(lines[i]);
    }
    std::size_t first = parser.entry_pattern != nullptr ? 1 : 0;
    while (first < lines.size() && !starts[first]) ++first;
    if (first < lines.size()) {
      for (std::size_t i = 0; i < lines.size(); ++i) opens[i] = i == 0 || (i >= first && starts[i]);
    }
  }

  std::size_t next = 0;
  for (const Entry& entry : entries) {
    if (entry.first_line_number() != next + 1) std::abort();
    for (std::size_t i = 0; i < entry.line_count(); ++i, ++next) {
      if (next >= lines.size() || entry.line(i) != lines[next] || opens[next] != (i == 0)) std::abort();
    }
  }
  if (next != lines.size()) std::abort();

  check_json_readers(text);
  return 0;
}
