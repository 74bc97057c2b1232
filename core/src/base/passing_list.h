// PassingList: a list written once in order and then read once in the same
// order, whose memory goes back while it is read.
//
// For the per-item lists of an analysis (the group of each entry, say) that
// are turned into another list of the same length (the members of each
// group): the items stand in blocks of 32 MB, a size that malloc maps on its
// own and unmaps when it is freed, and each block is freed once read, so the
// list read and the list filled never hold their whole memory at once.
#pragma once

#include <cstddef>
#include <vector>

#include "base/huge_pages.h"

namespace morvane {

template <class T>
class PassingList {
 public:
  void push_back(T item) {
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
      std::vector<T>& block = blocks_.emplace_back();
      block.reserve(kBlock);
      advise_huge_pages(block.data(), kBlock * sizeof(T));
    }
    blocks_.back().push_back(item);
  }

  // The i-th item, for i = 0, 1, 2, ... in turn: reading an item frees the
  // block that holds the one before it.
  T take(std::size_t i) {
    const std::size_t block = i / kBlock;
    if (i % kBlock == 0 && block > 0) std::vector<T>().swap(blocks_[block - 1]);
    return blocks_[block][i % kBlock];
  }

 private:
  static constexpr std::size_t kBlock = (std::size_t{32} << 20) / sizeof(T);
  std::vector<std::vector<T>> blocks_;
};

}  // namespace morvane
