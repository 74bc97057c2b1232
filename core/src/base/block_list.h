// BlockList: a list that grows at its end and is read by position, its items
// in blocks that double in size: 64 items, then 128, 256 and so on.
//
// For lists of small records that may reach millions (one per group, say):
// unlike a vector, it never holds its old and new items at once as it grows
// and never moves one, and unlike a deque, whose blocks are a few hundred
// bytes each, it takes its memory in ever larger blocks, in huge pages once
// they are large enough, and finds an item by the bit width of its place.
#pragma once

#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "base/huge_pages.h"

namespace morvane {

template <class T>
class BlockList {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

 public:
  BlockList() = default;
  BlockList(BlockList&& other) noexcept : blocks_(std::move(other.blocks_)), size_(std::exchange(other.size_, 0)) {}
  BlockList& operator=(BlockList&& other) noexcept {
    if (this != &other) {
      clear();
      blocks_ = std::move(other.blocks_);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~BlockList() { clear(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) { return item(i); }
  const T& operator[](std::size_t i) const { return const_cast<BlockList&>(*this).item(i); }
  T& back() { return item(size_ - 1); }

  // A new item at the end, default-made. A block's memory is taken as its
  // items are made, not when the block is.
  T& emplace_back() {
    const std::size_t k = size_ + kFirst;
    if (std::has_single_bit(k)) {
      // The next block: as many items as all before it, and kFirst.
      std::unique_ptr<T, Free> block(static_cast<T*>(::operator new(k * sizeof(T))));
      advise_huge_pages(block.get(), k * sizeof(T));
      blocks_.push_back(std::move(block));
    }
    T* made = ::new (static_cast<void*>(&item(size_))) T();
    ++size_;
    return *made;
  }

 private:
  struct Free {
    void operator()(T* block) const { ::operator delete(block); }
  };

  // Block b holds the items kFirst * (2^b - 1) to kFirst * (2^(b+1) - 1).
  T& item(std::size_t i) {
    const std::size_t k = i + kFirst;
    const int top = std::bit_width(k) - 1;
    return blocks_[static_cast<std::size_t>(top) - kFirstShift].get()[k - (std::size_t{1} << top)];
  }

  void clear() {
    for (std::size_t i = size_; i > 0; --i) item(i - 1).~T();
    blocks_.clear();
    size_ = 0;
  }

  static constexpr std::size_t kFirstShift = 6;
  static constexpr std::size_t kFirst = std::size_t{1} << kFirstShift;
  std::vector<std::unique_ptr<T, Free>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace morvane
