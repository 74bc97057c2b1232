// Checks the fuzz targets share on the messages the library reports.
#pragma once

#include <span>
#include <string_view>

namespace morvane::fuzz {

// Whether `message` starts with one of `prefixes`.
inline bool starts_with_any(std::span<const std::string_view> prefixes, std::string_view message) {
  for (std::string_view p : prefixes) {
    if (message.starts_with(p)) return true;
  }
  return false;
}

}  // namespace morvane::fuzz
