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

namespace morvane {

enum class PatternKind { Timestamp, Date, Number, Identifier, Duration, IpAddress, Unclassified };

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

// Byte classes of the one pass that decides which tests a word can reach.
// A scanner that already walks a word's bytes ORs these up as it goes and
// classifies with classify_by_classes, saving the classifier its own pass.
enum : std::uint8_t {
  kDigit = 1,      // 0-9
  kLowerHex = 2,   // a-f
  kUpperHex = 4,   // A-F
  kPattern = 8,    // other ASCII bytes that some pattern of tests 1 to 11 holds
  kOther = 16,     // ASCII bytes that none of them holds
  kNonAscii = 32,  // possibly a non-ASCII digit or whitespace character
};

constexpr std::array<std::uint8_t, 256> make_byte_classes() {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t c = 0; c < 0x80; ++c) t[c] = kOther;
  for (std::size_t c = 0x80; c < 256; ++c) t[c] = kNonAscii;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = kDigit;
  for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = kLowerHex;
  for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = kUpperHex;
  // Separators, signs, "T" and "Z", the unit letters, ASCII whitespace.
  for (char c : {'-', ':', '.', '+', 'T', 'Z', 'm', 's', 'h', 'M', 'G', 'K', ' ', '\t', '\n', '\v', '\f', '\r'}) {
    t[static_cast<unsigned char>(c)] = kPattern;
  }
  return t;
}
inline constexpr std::array<std::uint8_t, 256> byte_classes = make_byte_classes();

// Tests 1 to 11 alone: the kind of the first that holds, or Unclassified.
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

// PatternMatcher::classify of a non-empty `word` whose bytes' classes OR
// to `mask`.
inline PatternKind classify_by_classes(std::string_view word, unsigned mask) {
  // A run of ASCII digits is decided by its length; a byte that no pattern
  // holds, or a first byte that none starts with, rules out tests 1 to 11.
  const std::size_t n = word.size();
  if (mask == kDigit) return (n == 32 || n == 40 || n == 64) ? PatternKind::Identifier : PatternKind::Number;
  if ((mask & kOther) == 0 && may_start_pattern(static_cast<unsigned char>(word[0]))) {
    const PatternKind kind = classify_by_patterns(word);
    if (kind != PatternKind::Unclassified) return kind;
  }
  if (n > 7) {
    return (mask & ~unsigned{kDigit | kLowerHex | kUpperHex}) == 0 ? PatternKind::Identifier : PatternKind::Unclassified;
  }
  if (n == 3 && is_day_or_month_name(word)) return PatternKind::Timestamp;
  return PatternKind::Unclassified;
}

}  // namespace patterns

}  // namespace morvane
