// The distinct sample texts of a field: an open-addressing table of 16-byte
// slots. A slot holds a tag of its text's hash and, for a text of at most 12
// bytes, the text itself, so finding a short text reads one slot; longer
// texts lie in one buffer. Consecutive equal texts (a log level, a repeated
// flag) are found without hashing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/hash.h"

namespace morvane {

class DistinctTexts {
 public:
  DistinctTexts();
  // Adds `text` unless present; true when it was added.
  // The finding of a text is inline: discovery's slot walk asks for every
  // word of a log, and nearly every one is there already.
  bool insert(std::string_view text) {
    if (slots_.empty()) make_room();
    if (holds(slots_[last_], text)) return false;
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
    return add(text, tag, i);
  }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t INLINE_BYTES = 12;
  // `Slot::length` of a text stored in `texts_`, and of an empty slot.
  static constexpr std::uint16_t STORED = INLINE_BYTES + 1;
  static constexpr std::uint16_t EMPTY = 0xFFFF;
  struct Stored {
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Slot {
    std::uint16_t length = EMPTY;  // the text's length, STORED or EMPTY
    std::uint16_t tag = 0;
    union {
      char bytes[INLINE_BYTES] = {};
      Stored stored;
    };
  };

  static_assert(sizeof(Slot) == 16);

  bool holds(const Slot& slot, std::string_view text) const {
    if (text.size() <= INLINE_BYTES)
      return slot.length == text.size() && same_short(slot.bytes, text.data(), text.size());
    return slot.length == STORED && slot.stored.length == text.size() &&
           std::memcmp(texts_.data() + slot.stored.offset, text.data(), text.size()) == 0;
  }
  // Whether the n bytes at `a` and `b` agree, for n of at most 12, in at
  // most two loads from each side; `a` has room for 12 bytes.
  static bool same_short(const char* a, const char* b, std::size_t n) {
    using bytes::load4;
    using bytes::load8;
    if (n >= 8) return load8(a) == load8(b) && load4(a + n - 4) == load4(b + n - 4);
    if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    if (n == 0) return true;
    return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
  }
  std::string_view text_of(const Slot& slot) const;
  std::uint64_t hash(std::string_view text) const { return hash::text(text, seed_); }
  // Gives an empty table its first slots.
  void make_room();
  // Puts `text`, found nowhere, into the empty slot `i`; true.
  bool add(std::string_view text, std::uint16_t tag, std::size_t i);
  void grow();

  std::vector<Slot> slots_;
  std::string texts_;
  std::size_t size_ = 0;
  std::size_t last_ = 0;  // slot of the text inserted or found last
  std::uint64_t seed_;
};

}  // namespace morvane
