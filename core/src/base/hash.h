// The hashes of every hash table of the library. Each is seeded with the
// process seed, so that no input can foresee the slots its keys land in,
// nor make their probes run in one long chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.h"

namespace morvane::hash {

// A multiply-mix hash of a text: sixteen bytes at a time, and a text of at
// most sixteen bytes in two loads. Every word read is masked by a secret
// drawn from the seed before it is multiplied, so no text can aim for a
// zero factor.
inline std::uint64_t text(std::string_view s, std::uint64_t seed) {
  using bytes::load4;
  using bytes::load8;
  using bytes::mix;
  constexpr std::uint64_t K1 = 0xe7037ed1a0b428dbull;
  const std::uint64_t secret = seed ^ K1;
  const char* p = s.data();
  const std::size_t n = s.size();
  std::uint64_t h = seed ^ n;
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (n > 16) {
    std::size_t i = n;
    for (; i > 16; i -= 16, p += 16) h = mix(load8(p) ^ secret, load8(p + 8) ^ h);
    // The last 16 bytes, overlapping what the loop read.
    a = load8(p + i - 16);
    b = load8(p + i - 8);
  } else if (n >= 8) {
    a = load8(p);
    b = load8(p + n - 8);
  } else if (n >= 4) {
    a = load4(p);
    b = load4(p + n - 4);
  } else if (n > 0) {
    a = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
        (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) | static_cast<unsigned char>(p[n - 1]);
  }
  return mix(K1 ^ n, mix(a ^ secret, b ^ h));
}

// `h` with one more word folded in, for hashes of sequences and records.
inline std::uint64_t combine(std::uint64_t h, std::uint64_t word) {
  constexpr std::uint64_t K2 = 0x8ebc6af09c88c6e3ull;
  return bytes::mix(h ^ K2, word ^ 0x589965cc75374cc3ull);
}

inline std::uint64_t text(std::string_view s) { return text(s, bytes::process_seed()); }

// The hash of std::unordered_map and std::unordered_set keyed by text;
// transparent, so that a view finds a std::string key without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return static_cast<std::size_t>(text(s)); }
};

}  // namespace morvane::hash
