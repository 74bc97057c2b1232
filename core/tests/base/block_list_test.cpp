#include "base/block_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

TEST(BlockList, ReadsEveryItemByItsPlaceAcrossBlockBoundariesAndNeverMovesOne) {
  // Blocks of 64, 128, 256, ... items: these run over a dozen boundaries,
  // the items just before and after each among them.
  constexpr std::size_t kItems = 300'000;
  BlockList<std::size_t> list;
  std::vector<const std::size_t*> places;
  for (std::size_t i = 0; i < kItems; ++i) {
    std::size_t& item = list.emplace_back();
    EXPECT_EQ(item, 0u);
    item = i * 7 + 1;
    places.push_back(&item);
    ASSERT_EQ(&list.back(), &item);
  }
  ASSERT_EQ(list.size(), kItems);
  const BlockList<std::size_t>& read = list;
  for (std::size_t i = 0; i < kItems; ++i) {
    if (&read[i] != places[i] || read[i] != i * 7 + 1) FAIL() << i;
  }
}

// Counts its destructions, to show that every item made is destroyed once.
struct Counted {
  static inline int alive = 0;
  Counted() { ++alive; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --alive; }
  std::string text = std::string(40, 'x');  // past the small-string buffer
};

TEST(BlockList, DestroysEachItemOnceThroughMoves) {
  {
    BlockList<Counted> list;
    EXPECT_TRUE(list.empty());
    for (int i = 0; i < 1000; ++i) list.emplace_back().text += std::to_string(i);
    EXPECT_EQ(Counted::alive, 1000);

    BlockList<Counted> moved(std::move(list));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(moved[999].text, std::string(40, 'x') + "999");

    BlockList<Counted> other;
    for (int i = 0; i < 70; ++i) other.emplace_back();
    EXPECT_EQ(Counted::alive, 1070);
    other = std::move(moved);
    EXPECT_EQ(Counted::alive, 1000);
    EXPECT_EQ(other.size(), 1000u);
    EXPECT_EQ(other[64].text, std::string(40, 'x') + "64");
  }
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
}  // namespace morvane
