#include "discover/distinct_texts.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "base/bytes.h"
#include "base/hash.h"

namespace morvane {

namespace {

using bytes::load4;
using bytes::load8;

// Whether the n bytes at `a` and `b` agree, for n of at most 12, in at most
// two loads from each side; `a` has room for 12 bytes.
bool same_short(const char* a, const char* b, std::size_t n) {
  if (n >= 8) return load8(a) == load8(b) && load4(a + n - 4) == load4(b + n - 4);
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  if (n == 0) return true;
  return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}

}  // namespace

DistinctTexts::DistinctTexts() : seed_(bytes::process_seed()) {}

std::uint64_t DistinctTexts::hash(std::string_view text) const { return hash::text(text, seed_); }

std::string_view DistinctTexts::text_of(const Slot& slot) const {
  if (slot.length == STORED) return std::string_view(texts_).substr(slot.stored.offset, slot.stored.length);
  return std::string_view(slot.bytes, slot.length);
}

bool DistinctTexts::holds(const Slot& slot, std::string_view text) const {
  if (text.size() <= INLINE_BYTES)
    return slot.length == text.size() && same_short(slot.bytes, text.data(), text.size());
  return slot.length == STORED && slot.stored.length == text.size() &&
         std::memcmp(texts_.data() + slot.stored.offset, text.data(), text.size()) == 0;
}

bool DistinctTexts::insert(std::string_view text) {
  if (!slots_.empty() && holds(slots_[last_], text)) return false;
  if (slots_.empty()) slots_.resize(16);
  const std::uint64_t h = hash(text);
  const auto tag = static_cast<std::uint16_t>(h >> 48);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  for (; slots_[i].length != EMPTY; i = (i + 1) & mask) {
    if (slots_[i].tag == tag && holds(slots_[i], text)) {
      last_ = i;
      return false;
    }
  }
  Slot& slot = slots_[i];
  slot.tag = tag;
  if (text.size() <= INLINE_BYTES) {
    slot.length = static_cast<std::uint16_t>(text.size());
    std::memcpy(slot.bytes, text.data(), text.size());
  } else {
    if (texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
      throw std::length_error("distinct texts beyond 4 GiB");
    slot.length = STORED;
    slot.stored = {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
    texts_ += text;
  }
  last_ = i;
  if (++size_ * 4 > slots_.size() * 3) grow();
  return true;
}

void DistinctTexts::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.length == EMPTY) continue;
    std::size_t i = hash(text_of(s)) & mask;
    while (slots_[i].length != EMPTY) i = (i + 1) & mask;
    slots_[i] = s;
  }
  last_ = 0;  // an empty slot holds no text
}

}  // namespace morvane
