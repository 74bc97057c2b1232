#include "input/entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {
namespace {

std::vector<std::string> lines_of(const Entry& e) {
  std::vector<std::string> out;
  e.for_each_line([&](std::string_view l) { out.emplace_back(l); });
  return out;
}

// Everything an entry tells about itself, by each of its accessors.
struct Seen {
  std::uint64_t first;
  std::vector<std::string> lines;
  std::vector<std::string> by_index;
  std::vector<std::uint64_t> numbers;
  std::string content;
  std::string appended;
  std::size_t content_size;
  bool operator==(const Seen&) const = default;
};

Seen seen(const Entry& e) {
  Seen s{e.first_line_number(), lines_of(e), {}, e.line_numbers(), e.content(), "<", e.content_size()};
  for (std::size_t i = 0; i < e.line_count(); ++i) s.by_index.emplace_back(e.line(i));
  e.append_content(s.appended);
  return s;
}

// An entry made as the block parser makes one: its first line, then each
// following line of `text`, the lines cut at "\n" with a "\r" before it
// dropped.
Entry entry_of(std::string_view text, std::uint64_t first) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    const std::size_t end = nl > start && text[nl - 1] == '\r' ? nl - 1 : nl;
    lines.push_back(text.substr(start, end - start));
    start = nl + 1;
  }
  Entry e = Entry::from_line(lines[0], first);
  for (std::size_t i = 1; i < lines.size(); ++i) e.append_line(lines[i]);
  return e;
}

TEST(Entry, LinesContentAndNumbers) {
  struct Case {
    std::string_view text;
    std::uint64_t first;
    std::vector<std::string> lines;
  };
  const std::uint64_t past_32_bits = std::uint64_t{1} << 32;
  const Case cases[] = {
      {"", 1, {""}},
      {"one", 7, {"one"}},
      {"a\nb", 1, {"a", "b"}},
      {"a\r\nb\r\n", 3, {"a", "b", ""}},
      {"a\r\r\nb\rc", 1, {"a\r", "b\rc"}},  // only the "\r" right before "\n" is dropped
      {"\n\n", 2, {"", "", ""}},
      {"head\n  at x\n  at y", past_32_bits, {"head", "  at x", "  at y"}},
      {"wide", past_32_bits + 5, {"wide"}},
  };
  for (const Case& c : cases) {
    const Entry e = entry_of(c.text, c.first);
    std::string content;
    for (std::size_t i = 0; i < c.lines.size(); ++i) content += (i ? "\n" : "") + c.lines[i];
    std::vector<std::uint64_t> numbers;
    for (std::size_t i = 0; i < c.lines.size(); ++i) numbers.push_back(c.first + i);
    const Seen expected{c.first, c.lines, c.lines, numbers, content, "<" + content, content.size()};
    EXPECT_EQ(seen(e), expected) << c.text;
    EXPECT_EQ(e.line_count(), c.lines.size()) << c.text;
    // The content is read where it stands in the text unless a "\r" before
    // a line break is to be dropped.
    const std::optional<std::string_view> in_input = e.content_in_input();
    ASSERT_EQ(in_input.has_value(), c.text.find("\r\n") == std::string_view::npos) << c.text;
    if (in_input) {
      EXPECT_EQ(*in_input, content) << c.text;
      EXPECT_EQ(in_input->data(), c.text.data()) << c.text;
    }

    // Copies and moves keep everything, wide or compact, over either kind.
    Entry copy = Entry::from_line("other", past_32_bits);
    copy = e;
    EXPECT_EQ(seen(copy), expected) << c.text;
    Entry compact = Entry::from_line("x", 1);
    compact = Entry(e);
    EXPECT_EQ(seen(compact), expected) << c.text;
    Entry moved(std::move(compact));
    EXPECT_EQ(seen(moved), expected) << c.text;
  }
}

TEST(Entry, CopiesOwnTheirFurtherLines) {
  const std::string_view text = "start\ndetail\nmore";
  Entry block = Entry::from_line(text.substr(0, 5), 4);
  block.append_line(text.substr(6, 6));
  Entry copy = block;
  copy.append_line(text.substr(13));
  Entry assigned = Entry::from_line("x", 1);
  assigned = copy;
  EXPECT_EQ(block.content(), "start\ndetail");
  EXPECT_EQ(copy.content(), "start\ndetail\nmore");
  EXPECT_EQ(assigned.content(), "start\ndetail\nmore");
  EXPECT_EQ(assigned.line_numbers(), (std::vector<std::uint64_t>{4, 5, 6}));
  EXPECT_EQ(Entry(Entry::from_line("one", 9)).line_count(), 1u);
}

TEST(Entry, SpanBeyondThirtyOneBits) {
  // A view of 3 GiB over a small buffer: only the first line's bytes are
  // read, found by the line break just after them.
  std::string text = "first\nsecond";
  const std::string_view head(text.data(), 5);
  Entry e = Entry::from_line(head, 10);
  const std::size_t huge = std::size_t{3} << 30;
  e.append_line(std::string_view(text.data() + 6, huge - 6));
  EXPECT_EQ(e.line(0), "first");
  EXPECT_EQ(e.first_line_number(), 10u);
  Entry copy = e;
  EXPECT_EQ(copy.line(0), "first");
  EXPECT_EQ(copy.first_line_number(), 10u);
}

}  // namespace
}  // namespace morvane
