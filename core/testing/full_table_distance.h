// The plain edit distance that the fast kernels are checked and measured
// against: the whole dynamic-programming table over code points.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvane::testing {

std::uint64_t full_table_distance(std::string_view a, std::string_view b);

}  // namespace morvane::testing
