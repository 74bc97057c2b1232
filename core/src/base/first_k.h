// FirstK: the first k items of a stream in the order `before`, found in one
// pass that holds only k of them: a heap whose top is the last one kept,
// which a later item that comes before it replaces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace morvane {

template <class T, class Before>
class FirstK {
 public:
  FirstK(std::size_t k, Before before) : k_(k), before_(std::move(before)) { kept_.reserve(k); }

  void offer(const T& item) {
    if (kept_.size() < k_) {
      kept_.push_back(item);
      std::push_heap(kept_.begin(), kept_.end(), before_);
    } else if (k_ > 0 && before_(item, kept_.front())) {
      std::pop_heap(kept_.begin(), kept_.end(), before_);
      kept_.back() = item;
      std::push_heap(kept_.begin(), kept_.end(), before_);
    }
  }

  // The items kept, first first.
  std::vector<T> take() && {
    std::sort_heap(kept_.begin(), kept_.end(), before_);
    return std::move(kept_);
  }

 private:
  std::size_t k_;
  Before before_;
  std::vector<T> kept_;
};

}  // namespace morvane
