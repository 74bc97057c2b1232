// Entry: one record of line or block input.
//
// Lines are views into the input text, which outlives every structure of a
// call; a one-line entry costs no heap allocation. Line numbers are 1-based
// and consecutive within an entry, so only the first is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class Entry {
 public:
  static Entry from_line(std::string_view line, std::uint64_t line_number) {
    Entry e;
    e.first_ = line;
    e.first_line_number_ = line_number;
    return e;
  }

  // Appends the line that follows the entry's last line in the input.
  void append_line(std::string_view line) { rest_.push_back(line); }

  std::size_t line_count() const { return 1 + rest_.size(); }
  std::string_view line(std::size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }
  std::uint64_t line_number(std::size_t i) const { return first_line_number_ + i; }
  std::uint64_t first_line_number() const { return first_line_number_; }
  std::vector<std::uint64_t> line_numbers() const;

  // The lines joined with "\n", no line break at the end.
  std::string content() const;
  void append_content(std::string& out) const;
  std::size_t content_size() const;

 private:
  std::string_view first_;
  std::vector<std::string_view> rest_;
  std::uint64_t first_line_number_ = 1;
};

}  // namespace morvane
