// The distinct sample texts of a field: an open-addressing table of 16-byte
// slots. A slot holds a tag of its text's hash and, for a text of at most 12
// bytes, the text itself, so finding a short text reads one slot; longer
// texts lie in one buffer. Consecutive equal texts (a log level, a repeated
// flag) are found without hashing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class DistinctTexts {
 public:
  DistinctTexts();
  // Adds `text` unless present; true when it was added.
  bool insert(std::string_view text);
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

  bool holds(const Slot& slot, std::string_view text) const;
  std::string_view text_of(const Slot& slot) const;
  std::uint64_t hash(std::string_view text) const;
  void grow();

  std::vector<Slot> slots_;
  std::string texts_;
  std::size_t size_ = 0;
  std::size_t last_ = 0;  // slot of the text inserted or found last
  std::uint64_t seed_;
};

}  // namespace morvane
