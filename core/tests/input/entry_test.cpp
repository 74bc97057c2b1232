#include "input/entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvane {
namespace {

// A copy of a block entry has its own list of further lines.
TEST(Entry, CopiesOwnTheirFurtherLines) {
  Entry block = Entry::from_line("start", 4);
  block.append_line("detail");
  Entry copy = block;
  copy.append_line("more");
  Entry assigned = Entry::from_line("x", 1);
  assigned = copy;
  block.append_line("other");
  EXPECT_EQ(block.content(), "start\ndetail\nother");
  EXPECT_EQ(copy.content(), "start\ndetail\nmore");
  EXPECT_EQ(assigned.content(), "start\ndetail\nmore");
  EXPECT_EQ(assigned.line_numbers(), (std::vector<std::uint64_t>{4, 5, 6}));
  EXPECT_EQ(Entry(Entry::from_line("one", 9)).line_count(), 1u);
}

}  // namespace
}  // namespace morvane
