// The name of an edit-distance cluster in the result document.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace morvane {

inline constexpr std::array<std::string_view, 5> LOG_LEVEL_WORDS = {"WARN", "INFO", "ERROR", "DEBUG", "TRACE"};

// A short name for a cluster, cut from the first line of its representative.
std::string cluster_label(std::string_view representative);

}  // namespace morvane
