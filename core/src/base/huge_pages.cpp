/*
 * Rounds byte ranges inward to whole 2 MiB pages and passes them to madvise, either to ask for
 * huge-page backing or to drop pages already read; without the advice, both do nothing.
 */
#include "base/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace morvane {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

}  // namespace

void advise_huge_pages(const void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // The start rounds up and the end rounds down: start 0x1F0000 with 0x400000 bytes gives
  // [0x200000, 0x400000), one page.
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

const void* release_consumed_pages(const void* from, const void* to) {
#if defined(MADV_DONTNEED)
  const auto start = reinterpret_cast<std::uintptr_t>(from);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to) & ~(kHugePage - 1);
  // No whole page yet, so the next call starts from the same place.
  if (last <= first) return from;
  madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
  return reinterpret_cast<const void*>(last);
#else
  (void)to;
  return from;
#endif
}

}  // namespace morvane
