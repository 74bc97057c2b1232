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
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// classify_within of the words it leaves: those whose first byte may start
// a pattern or a run of hex digits, and those of three bytes.
PatternKind classify_candidate(std::string_view line, std::string_view word);

// PatternMatcher::classify of a non-empty `word` that is a part of `line`
// (its neighbours there may be read with it, 8 bytes at a time): the tests
// that cannot hold for the word's first byte are left out. Patterns start
// with a digit, a lowercase hex digit, ":", "-" or a non-ASCII character
// (see may_start_pattern); a run of hex digits (test 12) with a hex digit.
// A word that starts with none of them is unclassified unless it is three
// bytes long (a weekday or month name); that much is decided inline, where
// the scan calls it, and the rest by classify_candidate.
inline PatternKind classify_within(std::string_view line, std::string_view word) {
  const auto first = static_cast<unsigned char>(word[0]);
  if (!may_start_pattern(first) && (byte_classes[first] & kUpperHex) == 0 && word.size() != 3) {
    return PatternKind::Unclassified;
  }
  return classify_candidate(line, word);
}

}  // namespace patterns

}  // namespace morvane
