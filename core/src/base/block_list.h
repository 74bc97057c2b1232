// BlockList: a list that grows at its end and is read by position, its items
// in blocks of a power-of-two count that double from 64 items up to the
// largest such count under 128 KiB, and stay at that size from then on.
//
// For lists of small records that may reach millions (one per group, say):
// unlike a vector, it never holds its old and new items at once as it grows
// and never moves one. Unlike a deque, whose blocks are a few hundred bytes,
// it makes one allocation per 128 KiB and finds an item by a shift and a
// mask. Blocks stay under malloc's smallest threshold for mapping a block of
// its own, so that they come from the heap and fill what other lists free
// there as they regrow.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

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

  T& operator[](std::size_t i) { return *place(i); }
  const T& operator[](std::size_t i) const { return *place(i); }
  T& back() { return *place(size_ - 1); }

  // A new item at the end, default-made.
  T& emplace_back() {
    const std::size_t k = size_ + kFirst;
    if (k < kLast ? std::has_single_bit(k) : (k & (kLast - 1)) == 0) {
      // The next block: as many items as all before it and kFirst, up to kLast.
      const std::size_t n = std::min(k, kLast);
      std::unique_ptr<T, Free> block(static_cast<T*>(::operator new(n * sizeof(T))));
      blocks_.push_back(std::move(block));
    }
    T* made = ::new (static_cast<void*>(place(size_))) T();
    ++size_;
    return *made;
  }

 private:
  struct Free {
    void operator()(T* block) const { ::operator delete(block); }
  };

  // With k = i + kFirst: below kLast, the block of k's top bit, where it
  // holds kFirst * (2^b - 1) items before it; from kLast on, blocks of kLast.
  T* place(std::size_t i) const {
    const std::size_t k = i + kFirst;
    if (k >= kLast) return blocks_[(k >> kLastShift) + (kLastShift - kFirstShift - 1)].get() + (k & (kLast - 1));
    const int top = std::bit_width(k) - 1;
    return blocks_[static_cast<std::size_t>(top) - kFirstShift].get() + (k - (std::size_t{1} << top));
  }

  void clear() {
    for (std::size_t i = size_; i > 0; --i) place(i - 1)->~T();
    blocks_.clear();
    size_ = 0;
  }

  static constexpr std::size_t kFirstShift = 6;
  static constexpr std::size_t kFirst = std::size_t{1} << kFirstShift;
  static constexpr std::size_t kLastShift = [] {
    std::size_t shift = kFirstShift + 1;
    while ((sizeof(T) << (shift + 1)) < (std::size_t{128} << 10)) ++shift;
    return shift;
  }();
  static constexpr std::size_t kLast = std::size_t{1} << kLastShift;
  std::vector<std::unique_ptr<T, Free>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace morvane
