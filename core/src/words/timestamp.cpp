#include "words/timestamp.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/bytes.h"
#include "base/text.h"
#include "words/classify.h"

namespace morvane::patterns {
namespace {

using text::is_ascii_digit;

// Whether a timestamp can start at the ASCII digit at `i`, judged from the
// next few bytes: a time of day needs a second digit and then ":", a date a
// run of four digits and then "-". Non-ASCII bytes (perhaps digits) leave
// the question to the full test.
bool may_start_timestamp(std::string_view s, std::size_t i) {
  if (s.size() - i < 8) return false;  // "DD:DD:DD" is the shortest match
  const auto c1 = static_cast<unsigned char>(s[i + 1]);
  const auto c2 = static_cast<unsigned char>(s[i + 2]);
  const auto c3 = static_cast<unsigned char>(s[i + 3]);
  if (c1 >= 0x80) return true;
  if (!is_ascii_digit(c1)) return false;
  if (c2 >= 0x80 || c2 == ':') return true;
  if (!is_ascii_digit(c2)) return false;
  if (c3 >= 0x80) return true;
  return is_ascii_digit(c3) && s[i + 4] == '-';
}

// Length of the timestamp that starts at byte `i`, or 0.
inline std::size_t timestamp_at(std::string_view s, std::size_t i) {
  std::size_t n = iso_timestamp_length(s, i);
  if (n == 0) n = time_of_day_length(s, i);
  return n;
}

// The first ":" at or after `i`, or npos; kVector picks the 16-byte loads
// where SSE2 is there.
template <bool kVector>
std::size_t find_colon(std::string_view s, std::size_t i) {
#if defined(__SSE2__)
  if constexpr (kVector) {
    const std::size_t n = s.size();
    if (n >= 16) {
      const char* const p = s.data();
      const __m128i colon = _mm_set1_epi8(':');
      const auto colons = [&](std::size_t at) {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), colon)));
      };
      // 32 bytes a step, then 16.
      for (; i + 32 <= n; i += 32) {
        if (const unsigned m = colons(i) | colons(i + 16) << 16)
          return i + static_cast<std::size_t>(std::countr_zero(m));
      }
      if (i + 16 <= n) {
        if (const unsigned m = colons(i)) return i + static_cast<std::size_t>(std::countr_zero(m));
        i += 16;
      }
      if (i < n) {
        // The last 16 bytes, less those before `i`.
        if (const unsigned m = colons(n - 16) >> (16 - (n - i)))
          return i + static_cast<std::size_t>(std::countr_zero(m));
      }
      return npos;
    }
  }
#endif
  return s.find(':', i);
}

// True when no byte of [lo, end) is above 0x7F; end - lo is at most 16.
inline bool ascii_bytes(const char* p, std::size_t lo, std::size_t end) {
  if (end - lo >= 8) return ((bytes::load8(p + lo) | bytes::load8(p + end - 8)) & bytes::kHighBits) == 0;
  unsigned char acc = 0;
  for (std::size_t k = lo; k < end; ++k) acc |= static_cast<unsigned char>(p[k]);
  return acc < 0x80;
}

// Most bytes from the start of a match to its first ":": ten digits of up to
// four bytes, two "-" and a separator of up to three bytes.
constexpr std::size_t kMaxBytesBeforeColon = 45;
// With one byte per character: "DDDD-DD-DDTDD" (or a blank for "T") and "DD".
constexpr std::size_t kAsciiDateTimeColon = 13;
constexpr std::size_t kAsciiTimeColon = 2;

}  // namespace

template <bool kVector>
Span next_timestamp(std::string_view s, std::size_t from) {
  // Every match holds a ":" at least two characters after its start and at
  // most kMaxBytesBeforeColon bytes after it. So for each ":" in turn only
  // the starts just before it need a test; a match found there is the
  // leftmost one. Starts are taken on character boundaries, a malformed byte
  // counting as one character (a scan that begins inside a character steps
  // over its continuation bytes one by one and so meets the same boundaries).
  for (std::size_t i = from;;) {
    const std::size_t colon = find_colon<kVector>(s, i);
    if (colon == npos) return {npos, npos};
    // Two digits stand right before a match's first ":", so one after too
    // few characters or after any other ASCII byte is none's first.
    if (colon < i + 2 || (static_cast<unsigned char>(s[colon - 1]) < 0x80 && !is_ascii_digit(s[colon - 1]))) {
      i = colon + 1;
      continue;
    }
    const std::size_t lo = std::max(i, colon >= kMaxBytesBeforeColon ? colon - kMaxBytesBeforeColon : 0);
    // When the 13 bytes before the ":" are ASCII they are 13 characters, and
    // a match's text before its first ":" is 13 characters (a date with
    // time) or 2 (a time of day): it starts 13 or 2 bytes before.
    const std::size_t near = std::max(lo, colon >= kAsciiDateTimeColon ? colon - kAsciiDateTimeColon : 0);
    if (ascii_bytes(s.data(), near, colon)) {
      if (colon >= lo + kAsciiDateTimeColon) {
        const std::size_t j = colon - kAsciiDateTimeColon;
        if (s[j + 4] == '-' && s[j + 7] == '-' && is_ascii_digit(s[j])) {
          if (const std::size_t n = iso_timestamp_length(s, j)) return {j, j + n};
        }
      }
      if (colon >= lo + kAsciiTimeColon) {
        const std::size_t j = colon - kAsciiTimeColon;
        if (is_ascii_digit(s[j]) && is_ascii_digit(s[j + 1])) {
          if (const std::size_t n = time_of_day_length(s, j)) return {j, j + n};
        }
      }
      i = colon + 1;
      continue;
    }
    std::size_t j = lo;
    while (j + 2 <= colon) {
      const auto b = static_cast<unsigned char>(s[j]);
      if (b < 0x80) {
        if (is_ascii_digit(b) && may_start_timestamp(s, j)) {
          if (const std::size_t n = timestamp_at(s, j)) return {j, j + n};
        }
        ++j;
      } else {
        const text::Decoded d = text::decode(s, j);
        if (text::is_decimal_digit(d.cp)) {
          if (const std::size_t n = timestamp_at(s, j)) return {j, j + n};
        }
        j += d.length;
      }
    }
    i = colon + 1;
  }
}

template Span next_timestamp<true>(std::string_view, std::size_t);
template Span next_timestamp<false>(std::string_view, std::size_t);

}  // namespace morvane::patterns
