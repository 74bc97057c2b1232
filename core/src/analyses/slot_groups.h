// Slot groups: line or block entries grouped by the text of one value token
// of their first line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/entry_parser.h"

namespace morvane {

// The N of a slot selector: "slot[" then an optional "+", one or more ASCII
// digits and "]", the value fitting 64 bits. Anything else selects no slot.
std::optional<std::uint64_t> parse_slot_selector(std::string_view text);

struct SlotGroup {
  std::string_view key;     // the token text, where it stands in the input
  std::uint64_t count = 0;  // members
};

// What slot grouping keeps: the groups and, per entry, 4 bytes naming its
// group. The build reads the members, their samples and line ranges from a
// second walk of the entries.
struct SlotGroups {
  // The group_of of an entry with no token at the slot.
  static constexpr std::uint32_t kUngrouped = ~std::uint32_t{0};

  // Member count descending, equal counts by key in ascending byte order.
  std::vector<SlotGroup> groups;
  // Per entry, in entry order: its group's place in `groups`, or kUngrouped.
  std::vector<std::uint32_t> group_of;
  std::uint64_t ungrouped = 0;  // entries with no token at the slot
};

// Groups the entries that `parser` cuts from `text` by the text of value
// token `slot` of their first line.
SlotGroups partition_by_slot(std::string_view text, const EntryParser& parser, std::uint64_t slot);

}  // namespace morvane
