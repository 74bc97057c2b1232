// A hint for the large buffers of a call (one record per line or per JSON
// item): asks the kernel to back them with huge pages where it does so only
// on request, so that filling a buffer of hundreds of megabytes takes a few
// hundred page faults rather than a few hundred thousand.
#pragma once

#include <cstddef>

namespace morvane {

// Advises the whole huge pages inside [data, data + bytes); no effect where
// the system has no such advice or the range holds none.
void advise_huge_pages(const void* data, std::size_t bytes);

// Gives back to the system the whole huge pages inside [from, to) of a buffer
// consumed from its front, so that moving a large buffer into another never
// holds both; those pages read as zero bytes afterwards. Returns where the
// next call starts: the end of the last page given back, or `from`.
const void* release_consumed_pages(const void* from, const void* to);

}  // namespace morvane
