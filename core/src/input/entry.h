// Entry: one record of line or block input.
//
// An entry views its lines where they stand in the input text, which
// outlives every structure of a call: one span from the start of its first
// line to the end of its last, the line breaks between them included. Line
// numbers are 1-based and consecutive within an entry, so only the first is
// stored. Entries come by the million, one per line of a log, so an entry is
// 16 bytes and costs no heap allocation; only an entry whose span or line
// number does not fit in its 32-bit fields keeps them in a record of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class Entry {
 public:
  static Entry from_line(std::string_view line, std::uint64_t line_number) {
    Entry e;
    e.set(line, line_number, false);
    return e;
  }

  Entry() = default;
  Entry(const Entry& other) { *this = other; }
  Entry& operator=(const Entry& other) {
    if (this != &other) set(other.span(), other.first_line_number(), other.several_lines());
    return *this;
  }
  Entry(Entry&& other) noexcept : data_(other.data_), size_(other.size_), line_number_(other.line_number_) {
    other.size_ = 0;
  }
  Entry& operator=(Entry&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      size_ = other.size_;
      line_number_ = other.line_number_;
      other.size_ = 0;
    }
    return *this;
  }
  ~Entry() {
    if (is_wide()) delete wide_;
  }

  // Appends the line that follows the entry's last line in the input.
  void append_line(std::string_view line) {
    const std::string_view s = span();
    set(std::string_view(s.data(), static_cast<std::size_t>(line.data() + line.size() - s.data())), first_line_number(),
        true);
  }

  std::size_t line_count() const;
  // The i-th line, from 0; found by walking the span of an entry of several
  // lines (for_each_line visits them all in one pass).
  std::string_view line(std::size_t i) const {
    std::string_view rest = span();
    if (!several_lines()) return rest;
    for (bool more = true;;) {
      const std::string_view l = next_line(rest, more);
      if (i-- == 0 || !more) return l;
    }
  }
  std::uint64_t line_number(std::size_t i) const { return first_line_number() + i; }
  std::uint64_t first_line_number() const { return is_wide() ? wide_->line_number : line_number_; }
  std::vector<std::uint64_t> line_numbers() const;

  // Calls f(line) for each line in order.
  template <class F>
  void for_each_line(F&& f) const {
    std::string_view rest = span();
    if (!several_lines()) {
      f(rest);
      return;
    }
    for (bool more = true; more;) f(next_line(rest, more));
  }

  // The lines joined with "\n", no line break at the end.
  std::string content() const;
  // The content where it stands in the input, when it is one span there: a
  // line, or a block whose lines end in "\n" alone; nullopt for a block
  // with a "\r\n", whose content drops the "\r".
  std::optional<std::string_view> content_in_input() const;
  void append_content(std::string& out) const;
  std::size_t content_size() const { return several_lines() ? joined_size() : span().size(); }

 private:
  // The fields of an entry that does not fit in the compact ones.
  struct Wide {
    std::string_view span;
    std::uint64_t line_number;
    bool several_lines;
  };
  static constexpr std::uint32_t kSeveralLines = std::uint32_t{1} << 31;
  // The size_ of a wide entry; above that of any compact one.
  static constexpr std::uint32_t kWide = ~std::uint32_t{0};

  bool is_wide() const { return size_ == kWide; }
  bool several_lines() const { return is_wide() ? wide_->several_lines : (size_ & kSeveralLines) != 0; }
  std::string_view span() const { return is_wide() ? wide_->span : std::string_view(data_, size_ & ~kSeveralLines); }
  // Cuts the first line off `rest`, a span of several lines, dropping its
  // line break; `more` tells whether a line follows.
  static std::string_view next_line(std::string_view& rest, bool& more) {
    const void* nl = std::memchr(rest.data(), '\n', rest.size());
    more = nl != nullptr;
    if (!more) return rest;
    const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - rest.data());
    const std::string_view l = rest.substr(0, end > 0 && rest[end - 1] == '\r' ? end - 1 : end);
    rest.remove_prefix(end + 1);
    return l;
  }
  void set(std::string_view span, std::uint64_t line_number, bool several_lines) {
    if (span.size() < kSeveralLines - 1 && line_number <= ~std::uint32_t{0}) {
      release();
      data_ = span.data();
      size_ = static_cast<std::uint32_t>(span.size()) | (several_lines ? kSeveralLines : 0);
      line_number_ = static_cast<std::uint32_t>(line_number);
    } else {
      set_wide(span, line_number, several_lines);
    }
  }
  // set for a span or line number past the compact fields' reach.
  void set_wide(std::string_view span, std::uint64_t line_number, bool several_lines);
  std::size_t joined_size() const;
  void release() {
    if (is_wide()) delete wide_;
    size_ = 0;
  }

  union {
    const char* data_ = nullptr;
    Wide* wide_;
  };
  std::uint32_t size_ = 0;  // span size, kSeveralLines set when the span holds line breaks; or kWide
  std::uint32_t line_number_ = 1;
};

static_assert(sizeof(Entry) == 16);

}  // namespace morvane
