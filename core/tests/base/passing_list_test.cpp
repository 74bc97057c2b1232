/*
 * Fills a PassingList with over 16 million integers and reads them back in order, once item by
 * item with take and once by moving them all into a vector.
 */
#include "base/passing_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace morvane {
namespace {

TEST(PassingList, GivesBackEveryItemInOrderAcrossBlocks) {
  // 32 MB blocks of four-byte items hold 2^23 each: the items run over two
  // block boundaries.
  constexpr std::uint32_t kItems = (std::uint32_t{1} << 24) + 5;
  PassingList<std::uint32_t> list;
  for (std::uint32_t i = 0; i < kItems; ++i) list.push_back(i * 7 + 1);
  for (std::uint32_t i = 0; i < kItems; ++i) {
    if (list.take(i) != i * 7 + 1) FAIL() << i;
  }
}

TEST(PassingList, MovesEveryItemInOrderAcrossBlocks) {
  // Same count as above: two full blocks and five items in a third.
  constexpr std::uint32_t kItems = (std::uint32_t{1} << 24) + 5;
  PassingList<std::uint32_t> list;
  for (std::uint32_t i = 0; i < kItems; ++i) list.emplace_back() = i * 7 + 1;
  ASSERT_EQ(list.size(), kItems);
  std::vector<std::uint32_t> out(kItems);
  // The vector is sized beforehand because the items are written through the iterator; the list is
  // left empty.
  list.move_all_to(out.begin());
  EXPECT_EQ(list.size(), 0u);
  for (std::uint32_t i = 0; i < kItems; ++i) {
    if (out[i] != i * 7 + 1) FAIL() << i;
  }
}

}  // namespace
}  // namespace morvane
