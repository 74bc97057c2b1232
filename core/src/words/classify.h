// Word classification: the type of one word of a log line.
//
// The classifier is a direct scanner over the UTF-8 text. "Digit" means any
// Unicode decimal digit (Nd) and "whitespace" any White_Space character; hex
// digits, units, "T" and "Z" are ASCII and case-sensitive. The tests are
// tried in a fixed order and the first that holds decides:
//
//   1. ISO timestamp  DDDD-DD-DD(ws|T)DD:DD:DD(.D+)?(Z|[+-]DD:?DD)?  Timestamp
//   2. date           DDDD-DD-DD                                   Date
//   3. time of day    DD:DD:DD(.D+)?                               Timestamp
//   4. UUID           8-4-4-4-12 lowercase hex                     Identifier
//   5-7. hash         32, 40 or 64 lowercase hex                   Identifier
//   8. duration       D+(.D+)?(ms|s|m|h|d|MB|GB|KB|B)              Duration
//   9. IPv4           D{1,3} four times, dot-separated             IpAddress
//  10. IPv6           [0-9a-f:]+ "::" [0-9a-f:]*                   IpAddress
//  11. number         -?D+(.D+)?                                   Number
//  12. longer than 7 bytes: all ASCII hex (either case)            Identifier
//  13. exactly 3 bytes: a weekday or month name, any case          Timestamp
//  14. anything else                                               Unclassified
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/bytes.h"
#include "words/kinds.h"

namespace morvane {

struct PatternMatcher {
  // Pure; never fails. Any text is accepted (invalid UTF-8 bytes match no
  // digit or whitespace class).
  static PatternKind classify(std::string_view word);
};

namespace patterns {

// Byte length of the longest date with time of day (test 1's shape) or time
// of day (test 3's shape) starting at byte `i` of `text`, or 0 when none
// starts there. Shared by the classifier and the tokenizer's timestamp
// marking.
std::size_t iso_timestamp_length(std::string_view text, std::size_t i);
std::size_t time_of_day_length(std::string_view text, std::size_t i);

// Byte classes, by which the classifier rules out tests at a word's first
// byte.
enum : std::uint8_t {
  kDigit = 1,     // 0-9
  kLowerHex = 2,  // a-f
  kUpperHex = 4,  // A-F
  kNonAscii = 8,  // possibly a non-ASCII digit or whitespace character
};

constexpr std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t c = 0x80; c < 256; ++c) t[c] = kNonAscii;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = kDigit;
  for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = kLowerHex;
  for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = kUpperHex;
  return t;
}
inline constexpr std::array<std::uint8_t, 256> byte_classes = make_byte_classes();

// Tests 1 to 11 alone over a non-empty word: the kind of the first that
// holds, or Unclassified.
PatternKind classify_by_patterns(std::string_view word);

// Test 13's lookup for a 3-byte word: a weekday or month name, any case.
bool is_day_or_month_name(std::string_view word);

// Whether some test of 1 to 11 can hold for a word whose first byte is
// `first`: every pattern starts with a digit (perhaps non-ASCII) but UUIDs
// and hashes (lowercase hex), IPv6 addresses (lowercase hex or ":") and
// negative numbers ("-").
inline bool may_start_pattern(unsigned char first) {
  return (byte_classes[first] & (kDigit | kLowerHex | kNonAscii)) != 0 || first == ':' || first == '-';
}

// Word-at-a-time tests over a word of a line.

// The top bit of each byte of `x` that is ASCII and within [lo, hi] (the
// bytes are added to apart from their top bits, so no carry crosses).
constexpr std::uint64_t bytes_within(std::uint64_t x, unsigned char lo, unsigned char hi) {
  using bytes::kHighBits;
  using bytes::kOnes;
  const std::uint64_t y = x & ~kHighBits;
  return (y + kOnes * (0x80u - lo)) & ~(y + kOnes * (0x7Fu - hi)) & ~x & kHighBits;
}
constexpr bool colonless8(std::uint64_t x) { return bytes_within(x, ':', ':') == 0; }

// Whether `test` holds for every 8 bytes of `word` (a part of `line`): the
// last 8 may overlap the ones before, and a shorter word is read with its
// neighbours in the line, which become "0" (a digit, not ":").
template <bool (*Test)(std::uint64_t)>
[[gnu::always_inline]] inline bool all_bytes(std::string_view line, std::string_view word) {
  using bytes::load8;
  const char* const p = word.data();
  const std::size_t n = word.size();
  if (n >= 8) {
    for (std::size_t k = 0; k + 8 < n; k += 8) {
      if (!Test(load8(p + k))) return false;
    }
    return Test(load8(p + n - 8));
  }
  const std::uint64_t zeros = bytes::kOnes * '0';
  if constexpr (std::endian::native == std::endian::little) {
    const auto at = static_cast<std::size_t>(p - line.data());
    if (at + 8 <= line.size()) {
      const std::uint64_t keep = (std::uint64_t{1} << (8 * n)) - 1;
      return Test((load8(p) & keep) | (zeros & ~keep));
    }
    if (at + n >= 8) return Test((load8(p + n - 8) >> (8 * (8 - n))) | (zeros << (8 * n)));
  }
  std::uint64_t x = zeros;
  std::memcpy(&x, p, n);
  return Test(x);
}

// classify_within of the words it leaves: those whose first byte may start
// a pattern or a run of hex digits, and those of three bytes.
PatternKind classify_candidate(std::string_view line, std::string_view word);

// PatternMatcher::classify of a non-empty `word` that is a part of `line`
// (its neighbours there may be read with it, 8 bytes at a time): the tests
// that cannot hold for the word's first byte are left out. Patterns start
// with a digit, a lowercase hex digit, ":", "-" or a non-ASCII character
// (see may_start_pattern); a run of hex digits (test 12) with a hex digit.
// A word that starts with none of them is unclassified unless it is three
// bytes long (a weekday or month name), and so is a word of fewer than 8
// bytes but 3 that starts with a lowercase hex digit and holds no ":" (only
// an IPv6 address, which holds "::", could be one); that much is decided
// inline, where the scan calls it, and the rest by classify_candidate.
inline PatternKind classify_within(std::string_view line, std::string_view word) {
  const auto first = static_cast<unsigned char>(word[0]);
  const std::size_t n = word.size();
  if (!may_start_pattern(first) && (byte_classes[first] & kUpperHex) == 0 && n != 3) {
    return PatternKind::Unclassified;
  }
  if (byte_classes[first] == kLowerHex && n < 8 && n != 3 && all_bytes<colonless8>(line, word)) {
    return PatternKind::Unclassified;
  }
  return classify_candidate(line, word);
}

}  // namespace patterns

}  // namespace morvane
