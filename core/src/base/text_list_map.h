#pragma once

#include <string>
#include <utility>
#include <vector>

namespace morvane {

// A map from text to texts, kept in insertion (first seen) order so that the
// same input always gives the same document.
using TextListMap = std::vector<std::pair<std::string, std::vector<std::string>>>;

}  // namespace morvane
