// The distinct sample texts of a field: an open-addressing table of 16-byte
// slots, each with a tag of its text's hash in an array beside them. A slot
// holds a text of at most 12 bytes itself, so finding a short text reads one
// slot; longer texts lie in one buffer. insert(text) finds consecutive equal
// texts (a log level, a repeated flag) without hashing.
//
// The slot walk looks up every word of a log, nearly every one is there
// already, and words of many lengths follow each other, so a lookup avoids
// branches that depend on the text: a text of at most 16 bytes is read as
// two words, zero beyond its end, and compared with a slot as two words, and
// the tags of a group of slots are compared at once.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/bytes.h"
#include "base/hash.h"

namespace morvane {

// Masks of the first n of 16 bytes read as two words, first byte lowest.
struct FirstBytes {
  std::uint64_t low;
  std::uint64_t high;
};
inline constexpr std::array<FirstBytes, 17> first_bytes_masks = [] {
  std::array<FirstBytes, 17> m{};
  for (std::size_t n = 0; n <= 16; ++n) {
    m[n].low = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    m[n].high = n >= 16 ? ~std::uint64_t{0} : n <= 8 ? 0 : (std::uint64_t{1} << (8 * (n - 8))) - 1;
  }
  return m;
}();

class DistinctTexts {
 public:
  // A text made ready for its lookup: its hash and, for a text of at most
  // 16 bytes, those bytes as two words, first byte lowest, zero past its end.
  struct Key {
    const char* data;
    std::size_t size;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::uint64_t hash = 0;

    std::string_view text() const { return {data, size}; }
  };

  DistinctTexts();
  // Adds `text` unless present; true when it was added.
  bool insert(std::string_view text) {
    if (slots_.empty()) make_room();
    Key k = unhashed_key(text);
    if (holds(slots_[last_], k)) return false;
    k.hash = hash_of(k);
    return insert(k);
  }
  // The same for a text whose key is `k`, with no look at the text found last.
  bool insert(const Key& k) {
    if (slots_.empty()) make_room();
    const std::uint16_t tag = tag_of(k.hash);
    const std::size_t group_mask = slots_.size() / GROUP - 1;
    for (std::size_t g = k.hash & group_mask;; g = (g + 1) & group_mask) {
      const std::size_t first = g * GROUP;
      const Lanes lanes = lanes_of(first, tag);
      for (unsigned m = lanes.match; m != 0; m &= m - 1) {
        const std::size_t i = first + lane(m);
        if (holds(slots_[i], k)) {
          last_ = i;
          return false;
        }
      }
      if (lanes.empty != 0) return add(k.text(), tag, first + lane(lanes.empty));
    }
  }

  Key key(std::string_view text) const {
    Key k = unhashed_key(text);
    k.hash = hash_of(k);
    return k;
  }
  // The key of a text that lies in a buffer ending at `end`: the bytes up to
  // 16 past its start are read, those beyond it masked off, so that a short
  // text takes no branch on its length.
  Key key(std::string_view text, const char* end) const {
    if (text.size() > SHORT_BYTES || end - text.data() < static_cast<std::ptrdiff_t>(SHORT_BYTES)) return key(text);
    const FirstBytes& m = first_bytes_masks[text.size()];
    Key k{text.data(), text.size(), bytes::load8(text.data()) & m.low, bytes::load8(text.data() + 8) & m.high};
    k.hash = hash_of(k);
    return k;
  }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t INLINE_BYTES = 12;
  static constexpr std::size_t SHORT_BYTES = 16;
  // Slots are probed in aligned groups of this many, their tags compared at
  // once: a text present is then found in one predictable branch, wherever
  // it lies in its group.
  static constexpr std::size_t GROUP = 8;
  // `Slot::length` of a text stored in `texts_`, and of an empty slot.
  static constexpr std::uint16_t STORED = INLINE_BYTES + 1;
  static constexpr std::uint16_t EMPTY = 0xFFFF;
  struct Stored {
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Slot {
    std::uint16_t length = EMPTY;  // the text's length, STORED or EMPTY
    union {
      char bytes[INLINE_BYTES] = {};  // zero beyond the text
      Stored stored;
    };
  };
  static_assert(sizeof(Slot) == 16);

  // A slot's tag: 15 bits of its text's hash, never 0, the tag of an empty
  // slot.
  static std::uint16_t tag_of(std::uint64_t hash) { return static_cast<std::uint16_t>(hash >> 48) | 1; }
  // The lanes of a group whose tag is `tag` and those that are empty, one
  // bit per lane (bit k for lane k, or bit 2k where SSE2 gives two). A
  // group fills from its first lane, so no lane past an empty one is used.
  struct Lanes {
    unsigned match;
    unsigned empty;
  };
  Lanes lanes_of(std::size_t first, std::uint16_t tag) const {
#if defined(__SSE2__)
    const __m128i tags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tags_.data() + first));
    const auto bits = [&](__m128i v) {
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(tags, v))) & 0x5555u;
    };
    return {bits(_mm_set1_epi16(static_cast<short>(tag))), bits(_mm_setzero_si128())};
#else
    Lanes lanes{0, 0};
    for (std::size_t k = 0; k < GROUP; ++k) {
      lanes.match |= unsigned{tags_[first + k] == tag} << k;
      lanes.empty |= unsigned{tags_[first + k] == 0} << k;
    }
    return lanes;
#endif
  }
  // The lane of the lowest bit of a Lanes mask.
  static std::size_t lane(unsigned mask) {
#if defined(__SSE2__)
    return static_cast<std::size_t>(std::countr_zero(mask)) / 2;
#else
    return static_cast<std::size_t>(std::countr_zero(mask));
#endif
  }

  // Whether the slot holds the text of `k`; a text of at most 12 bytes is
  // compared as two words, in one branch whatever its length.
  bool holds(const Slot& s, const Key& k) const {
    using bytes::load8;
    const std::size_t n = k.size;
    if (n <= INLINE_BYTES) {
      const std::uint64_t middle = (k.low >> 32) | (k.high << 32);  // bytes 4 to 11
      return (s.length == n) & (load8(s.bytes) == k.low) & (load8(s.bytes + 4) == middle);
    }
    return s.length == STORED && s.stored.length == n && std::memcmp(texts_.data() + s.stored.offset, k.data, n) == 0;
  }
  // The key without its hash; the words of a short text are put together
  // from loads within it.
  static Key unhashed_key(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    Key k{p, n};
    if (n > SHORT_BYTES) return k;
    k.low = bytes::load_up_to_8(p, n);
    k.high = n > 8 ? bytes::load8(p + n - 8) >> (8 * (SHORT_BYTES - n)) : 0;
    return k;
  }
  // A short text's hash is one multiply-mix of its two words, each masked
  // by the seed as in hash::text, the length added to the second: a lookup
  // waits for its hash, so the short one takes the fewest steps that still
  // spread every bit of the text over the slot index and the tag.
  std::uint64_t hash_of(const Key& k) const {
    constexpr std::uint64_t LENGTH_FACTOR = 0x9e3779b97f4a7c15ull;
    if (k.size > SHORT_BYTES) return hash::text(k.text(), seed_);
    return bytes::mix(k.low ^ seed_, (k.high ^ ~seed_) + k.size * LENGTH_FACTOR);
  }
  std::string_view text_of(const Slot& slot) const;
  // Gives an empty table its first slots.
  void make_room();
  // Puts `text`, found nowhere, into the empty slot `i`; true.
  bool add(std::string_view text, std::uint16_t tag, std::size_t i);
  void grow();

  std::vector<Slot> slots_;
  std::vector<std::uint16_t> tags_;  // by slot; 0 for an empty one
  std::string texts_;
  std::size_t size_ = 0;
  std::size_t last_ = 0;  // slot of the text inserted or found last
  std::uint64_t seed_;
};

}  // namespace morvane
