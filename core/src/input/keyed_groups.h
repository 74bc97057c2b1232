#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace morvane {

// Groups handed over ready-made: (key text, member positions), in the
// caller's order.
using KeyedGroups = std::vector<std::pair<std::string, std::vector<std::size_t>>>;

}  // namespace morvane
