/*
 * Keeps distinct texts in an open-addressed table of slots in groups of GROUP lanes, with a
 * parallel array of 16-bit hash tags. Short texts sit inside the slot, longer ones in one shared
 * buffer. add fills a slot the caller chose, and grow doubles the table and rehashes.
 */
#include "discover/distinct_texts.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "base/bytes.h"

namespace morvane {

DistinctTexts::DistinctTexts() : seed_(bytes::process_seed()) {}

void DistinctTexts::make_room() {
  slots_.resize(2 * GROUP);
  tags_.resize(2 * GROUP);
}

std::string_view DistinctTexts::text_of(const Slot& slot) const {
  // A STORED length marks a text kept in texts_; otherwise length counts the inline bytes.
  if (slot.length == STORED) return std::string_view(texts_).substr(slot.stored.offset, slot.stored.length);
  return std::string_view(slot.bytes, slot.length);
}

bool DistinctTexts::add(std::string_view text, std::uint16_t tag, std::size_t i) {
  Slot& slot = slots_[i];
  tags_[i] = tag;
  if (text.size() <= INLINE_BYTES) {
    slot.length = static_cast<std::uint16_t>(text.size());
    std::memcpy(slot.bytes, text.data(), text.size());
  } else {
    // Offsets and lengths are 32-bit, so the shared buffer stops short of 4 GiB.
    if (texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
      throw std::length_error("distinct texts beyond 4 GiB");
    slot.length = STORED;
    slot.stored = {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
    texts_ += text;
  }
  last_ = i;
  // The load stays at most seven in eight: with 64 slots, the 57th text triggers growth.
  if (++size_ * 8 > slots_.size() * 7) grow();
  return true;
}

void DistinctTexts::grow() {
  const std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  tags_.assign(old.size() * 2, 0);
  // The mask needs the group count to be a power of two, which doubling from 2 * GROUP keeps.
  const std::size_t group_mask = slots_.size() / GROUP - 1;
  for (const Slot& s : old) {
    if (s.length == EMPTY) continue;
    const std::uint64_t h = key(text_of(s)).hash;
    std::size_t g = h & group_mask;
    Lanes lanes = lanes_of(g * GROUP, 0);
    // Probes group after group from the hash's own until one has an empty lane.
    while (lanes.empty == 0) {
      g = (g + 1) & group_mask;
      lanes = lanes_of(g * GROUP, 0);
    }
    const std::size_t i = g * GROUP + lane(lanes.empty);
    slots_[i] = s;
    tags_[i] = tag_of(h);
  }
  last_ = 0;  // an empty slot holds no text
}

}  // namespace morvane
