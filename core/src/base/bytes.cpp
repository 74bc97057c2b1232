/*
 * Holds the process-wide hash seed, made from two random_device draws with the first in the high
 * half.
 */
#include "base/bytes.h"

#include <random>

namespace morvane::bytes {

std::uint64_t process_seed() {
  // The static is initialised once, on the first call.
  static const std::uint64_t seed = [] {
    std::random_device device;
    return static_cast<std::uint64_t>(device()) << 32 | device();
  }();
  return seed;
}

}  // namespace morvane::bytes
