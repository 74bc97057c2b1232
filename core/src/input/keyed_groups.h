// Groups of values by a key text, as grouping hands them to the build: each
// group's key, size and first members, which are its samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// Samples shown per group: its first members.
inline constexpr std::size_t kGroupSamples = 3;

struct KeyedGroup {
  std::string key;
  std::uint64_t count = 0;
  // The first min(count, kGroupSamples) members' positions, ascending.
  std::array<std::size_t, kGroupSamples> first_members{};

  bool operator==(const KeyedGroup&) const = default;
};

using KeyedGroups = std::vector<KeyedGroup>;

}  // namespace morvane
