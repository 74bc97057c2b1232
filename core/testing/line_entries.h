// Entries built by hand for the analysis tests. Entries view their text, so
// the texts must outlive them (string literals do).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "input/entry.h"

namespace morvane::testing {

// One entry per text, numbered from line `first` upward.
std::vector<Entry> line_entries(const std::vector<std::string_view>& lines, std::uint64_t first = 1);

// One multi-line entry whose first line is `first`, over a copy of the
// lines (an entry's lines stand one after another in its text).
Entry block_entry(const std::vector<std::string_view>& lines, std::uint64_t first);

}  // namespace morvane::testing
