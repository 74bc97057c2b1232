// Entry: one record of line or block input.
//
// Lines are views into the input text, which outlives every structure of a
// call; a one-line entry costs no heap allocation. Line numbers are 1-based
// and consecutive within an entry, so only the first is stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

  Entry() = default;
  Entry(const Entry& other)
      : first_(other.first_),
        rest_(other.rest_ ? std::make_unique<std::vector<std::string_view>>(*other.rest_) : nullptr),
        first_line_number_(other.first_line_number_) {}
  Entry& operator=(const Entry& other) {
    if (this != &other) *this = Entry(other);
    return *this;
  }
  Entry(Entry&&) noexcept = default;
  Entry& operator=(Entry&&) noexcept = default;

  // Appends the line that follows the entry's last line in the input.
  void append_line(std::string_view line) {
    if (!rest_) rest_ = std::make_unique<std::vector<std::string_view>>();
    rest_->push_back(line);
  }

  std::size_t line_count() const { return 1 + (rest_ ? rest_->size() : 0); }
  std::string_view line(std::size_t i) const { return i == 0 ? first_ : (*rest_)[i - 1]; }
  std::uint64_t line_number(std::size_t i) const { return first_line_number_ + i; }
  std::uint64_t first_line_number() const { return first_line_number_; }
  std::vector<std::uint64_t> line_numbers() const;

  // The lines joined with "\n", no line break at the end.
  std::string content() const;
  void append_content(std::string& out) const;
  std::size_t content_size() const;

 private:
  std::string_view first_;
  // The lines after the first, made only for an entry that has some (most
  // entries are one line, and the list of entries stays small).
  std::unique_ptr<std::vector<std::string_view>> rest_;
  std::uint64_t first_line_number_ = 1;
};

}  // namespace morvane
