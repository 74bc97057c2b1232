// PassingList: a list written once in order and then read once in the same
// order, whose memory goes back while it is read.
//
// For the per-item lists of an analysis (the group of each entry, say) that
// are turned into another list of the same length (the members of each
// group): the items stand in blocks of 32 MB, a size that malloc maps on its
// own and unmaps when it is freed, and each block is freed once read, so the
// list read and the list filled never hold their whole memory at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "base/huge_pages.h"

namespace morvane {

template <class T>
class PassingList {
 public:
  // A new item at the end, default-made, to be filled in place.
  T& emplace_back() {
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
      std::vector<T>& block = blocks_.emplace_back();
      block.reserve(kBlock);
      advise_huge_pages(block.data(), kBlock * sizeof(T));
    }
    ++size_;
    return blocks_.back().emplace_back();
  }
  void push_back(T item) { emplace_back() = std::move(item); }

  std::size_t size() const { return size_; }

  // The i-th item, for i = 0, 1, 2, ... in turn: reading an item frees the
  // block that holds the one before it.
  T take(std::size_t i) {
    const std::size_t block = i / kBlock;
    if (i % kBlock == 0 && block > 0) std::vector<T>().swap(blocks_[block - 1]);
    return std::move(blocks_[block][i % kBlock]);
  }

  // Moves every item, in order, to the range starting at `out`, giving back
  // each block's pages as they are moved, so that the list and the range
  // never hold much more than the items once; the list is left empty. What
  // is left of a block reads as zero bytes, which must make an item whose
  // destruction does nothing (a number, a null JSON value).
  template <class Out>
  void move_all_to(Out out) {
    constexpr std::size_t kStep = (std::size_t{2} << 20) / sizeof(T);
    for (std::vector<T>& block : blocks_) {
      const void* unreleased = block.data();
      for (std::size_t i = 0; i < block.size(); i += kStep) {
        const std::size_t n = std::min(kStep, block.size() - i);
        out = std::move(block.begin() + static_cast<std::ptrdiff_t>(i),
                        block.begin() + static_cast<std::ptrdiff_t>(i + n), out);
        unreleased = release_consumed_pages(unreleased, block.data() + i + n);
      }
      std::vector<T>().swap(block);
    }
    blocks_.clear();
    size_ = 0;
  }

 private:
  static constexpr std::size_t kBlock = (std::size_t{32} << 20) / sizeof(T);
  std::vector<std::vector<T>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace morvane
