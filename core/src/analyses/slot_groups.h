// Slot groups: line or block entries grouped by the text of one value token
// of their first line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/entry.h"
#include "input/keyed_groups.h"

namespace morvane {

// The N of a slot selector: "slot[" then an optional "+", one or more ASCII
// digits and "]", the value fitting 64 bits. Anything else selects no slot.
std::optional<std::uint64_t> parse_slot_selector(std::string_view text);

struct SlotGroups {
  KeyedGroups groups;                  // key: the token text; members ascending
  std::vector<std::size_t> ungrouped;  // entries with no token at the slot
};

// Groups entries by the text of value token `slot` of their first line.
SlotGroups partition_by_slot(const std::vector<Entry>& entries, std::uint64_t slot);

// Member count descending, equal counts by key in ascending byte order.
void sort_slot_groups(KeyedGroups& groups);

}  // namespace morvane
