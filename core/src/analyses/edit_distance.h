// Edit distance: the Levenshtein distance of two texts counted in Unicode
// scalar values, and the bounded kernel that edit-distance clustering runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane {

// Levenshtein distance between two texts as sequences of Unicode scalar
// values; an empty text against another gives the other's UTF-8 byte length.
std::uint64_t edit_distance(std::string_view a, std::string_view b);

// Levenshtein distance between two code point sequences when it is at most
// `max`; some value above `max` otherwise. Memory is linear in the lengths.
std::size_t bounded_levenshtein(std::u32string_view a, std::u32string_view b, std::size_t max);

}  // namespace morvane
