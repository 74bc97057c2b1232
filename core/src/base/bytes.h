// Word-at-a-time reads of bytes, and the mixing step and seed that the
// hash tables of a call share.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace morvane::bytes {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Eight bytes as one word, the first byte lowest.
inline std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Four bytes as one word, the first byte lowest.
inline std::uint64_t load4(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

// The 128-bit product of `a` and `b`, its two halves folded together.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
  __extension__ using Wide = unsigned __int128;
  const Wide m = static_cast<Wide>(a) * b;
  return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
}

// A random seed drawn once per process, so that no input can foresee the
// slots its texts land in.
std::uint64_t process_seed();

}  // namespace morvane::bytes
