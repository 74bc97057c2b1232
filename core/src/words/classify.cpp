#include "words/classify.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "base/text.h"

namespace morvane {
namespace {

using bytes::kHighBits;
using bytes::kOnes;
using text::digit_at;
using text::digits;

// Whether `c` is an ASCII hex digit, of either case, or ":".
inline bool is_hex_or_colon(unsigned char c) {
  using namespace patterns;
  return (byte_classes[c] & (kDigit | kLowerHex | kUpperHex)) != 0 || c == ':';
}

// Word-at-a-time tests over a word of a line (with colonless8 and all_bytes
// of the header).
using patterns::all_bytes;
using patterns::bytes_within;
using patterns::colonless8;

constexpr bool digits8(std::uint64_t x) { return bytes_within(x, '0', '9') == kHighBits; }
constexpr bool hex8(std::uint64_t x) {
  return (bytes_within(x, '0', '9') | bytes_within(x | kOnes * 0x20, 'a', 'f')) == kHighBits;
}

// Advances `i` over a run of one or more digits, as long as it goes.
inline bool digit_run(std::string_view s, std::size_t& i) {
  std::size_t len = digit_at(s, i);
  if (len == 0) return false;
  do {
    i += len;
    len = digit_at(s, i);
  } while (len != 0);
  return true;
}

inline bool byte_is(std::string_view s, std::size_t i, char c) { return i < s.size() && s[i] == c; }

inline bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Greedy "(\.D+)?" at `i`: taken when a dot and at least one digit follow.
inline void optional_fraction(std::string_view s, std::size_t& i) {
  std::size_t j = i + 1;
  if (byte_is(s, i, '.') && digit_run(s, j)) i = j;
}

// Whether the 8 ASCII bytes of `x` have the digits at the bytes of
// `digit_bytes` (bytes of 0xFF) and the byte `c` at all the others.
constexpr bool shape8(std::uint64_t x, std::uint64_t digit_bytes, char c) {
  const std::uint64_t marks = ~digit_bytes & (bytes::kOnes * static_cast<unsigned char>(c));
  return (bytes_within(x, '0', '9') & digit_bytes) == (digit_bytes & bytes::kHighBits) && (x & ~digit_bytes) == marks;
}

// The same shape read from the 8 bytes at `i`: true or false where they
// are there and ASCII, and none (the characters decide) otherwise.
enum class Shape8 { Holds, Fails, Unknown };
inline Shape8 shape8_at(std::string_view s, std::size_t i, std::uint64_t digit_bytes, char c) {
  if (i + 8 > s.size()) return Shape8::Unknown;
  const std::uint64_t x = bytes::load8(s.data() + i);
  if ((x & bytes::kHighBits) != 0) return Shape8::Unknown;
  return shape8(x, digit_bytes, c) ? Shape8::Holds : Shape8::Fails;
}

// Advances `i` over "DD:DD:DD".
inline bool hours_minutes_seconds(std::string_view s, std::size_t& i) {
  switch (shape8_at(s, i, 0xFFFF00FFFF00FFFF, ':')) {
    case Shape8::Holds: i += 8; return true;
    case Shape8::Fails: return false;
    case Shape8::Unknown: break;
  }
  return digits(s, i, 2) && byte_is(s, i, ':') && digits(s, ++i, 2) && byte_is(s, i, ':') && digits(s, ++i, 2);
}

// Advances `i` over "DDDD-DD-DD".
inline bool year_month_day(std::string_view s, std::size_t& i) {
  switch (shape8_at(s, i, 0x00FFFF00FFFFFFFF, '-')) {
    case Shape8::Holds: i += 8; return digits(s, i, 2);
    case Shape8::Fails: return false;
    case Shape8::Unknown: break;
  }
  return digits(s, i, 4) && byte_is(s, i, '-') && digits(s, ++i, 2) && byte_is(s, i, '-') && digits(s, ++i, 2);
}

// Whole word is DDDD-DD-DD.
bool is_date(std::string_view w) {
  std::size_t i = 0;
  return year_month_day(w, i) && i == w.size();
}

bool all_lower_hex(std::string_view w) {
  for (char c : w) {
    if (!is_lower_hex(c)) return false;
  }
  return true;
}

bool is_uuid(std::string_view w) {
  if (w.size() != 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? w[i] != '-' : !is_lower_hex(w[i])) return false;
  }
  return true;
}

bool is_duration(std::string_view w) {
  std::size_t i = 0;
  if (!digit_run(w, i)) return false;
  optional_fraction(w, i);
  const std::string_view unit = w.substr(i);
  static constexpr std::array<std::string_view, 9> units = {"ms", "s", "m", "h", "d", "MB", "GB", "KB", "B"};
  for (std::string_view u : units) {
    if (unit == u) return true;
  }
  return false;
}

bool is_ipv4(std::string_view w) {
  std::size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (!byte_is(w, i, '.')) return false;
      ++i;
    }
    int n = 0;
    while (n < 3) {
      const std::size_t len = digit_at(w, i);
      if (len == 0) break;
      i += len;
      ++n;
    }
    if (n == 0) return false;
  }
  return i == w.size();
}

// [0-9a-f:]+ "::" [0-9a-f:]*: every byte in the class and a "::" that does
// not start the word.
bool is_ipv6(std::string_view w) {
  bool double_colon = false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i] == ':') {
      double_colon |= i >= 1 && i + 1 < w.size() && w[i + 1] == ':';
    } else if (!is_lower_hex(w[i])) {
      return false;
    }
  }
  return double_colon;
}

bool is_number(std::string_view w) {
  std::size_t i = byte_is(w, 0, '-') ? 1 : 0;
  if (!digit_run(w, i)) return false;
  optional_fraction(w, i);
  return i == w.size();
}

// Three ASCII bytes as one number, the first in the high byte.
constexpr std::uint32_t key3(unsigned char a, unsigned char b, unsigned char c) {
  return (std::uint32_t{a} << 16) | (std::uint32_t{b} << 8) | c;
}
constexpr std::uint32_t key3(std::string_view s) {
  return key3(static_cast<unsigned char>(s[0]), static_cast<unsigned char>(s[1]), static_cast<unsigned char>(s[2]));
}

// The weekday and month names as key3 numbers, each in the slot of 32 that
// name_slot gives it (no two share one); 0, which no three letters give,
// in the others.
constexpr std::size_t name_slot(std::uint32_t key) { return static_cast<std::uint32_t>(key * 0x9c546497u) >> 27; }
constexpr std::array<std::uint32_t, 32> make_name_slots() {
  std::array<std::uint32_t, 32> slots{};
  for (const std::string_view name : {"mon", "tue", "wed", "thu", "fri", "sat", "sun", "jan", "feb", "mar", "apr",
                                      "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"}) {
    const std::size_t slot = name_slot(key3(name));
    if (slots[slot] != 0) throw "two names share a slot";
    slots[slot] = key3(name);
  }
  return slots;
}
constexpr std::array<std::uint32_t, 32> name_slots = make_name_slots();

// Whether three ASCII bytes are a weekday or month name in any case.
bool is_ascii_day_or_month_name(std::string_view w) {
  // Setting bit 5 lowercases the ASCII letters and turns no other ASCII
  // byte into a letter.
  const auto lower = [&w](std::size_t i) { return static_cast<unsigned char>(w[i] | 0x20); };
  const std::uint32_t key = key3(lower(0), lower(1), lower(2));
  return name_slots[name_slot(key)] == key;
}

bool is_ascii(std::string_view w) {
  unsigned char acc = 0;
  for (char c : w) acc |= static_cast<unsigned char>(c);
  return acc < 0x80;
}

}  // namespace

namespace patterns {

std::size_t iso_timestamp_length(std::string_view s, std::size_t start) {
  std::size_t i = start;
  if (!year_month_day(s, i) || i >= s.size()) return 0;
  if (s[i] == 'T') {
    ++i;
  } else {
    const text::Decoded d = text::decode(s, i);
    if (!text::is_white_space(d.cp)) return 0;
    i += d.length;
  }
  if (!hours_minutes_seconds(s, i)) return 0;
  optional_fraction(s, i);
  if (byte_is(s, i, 'Z')) {
    ++i;
  } else if (byte_is(s, i, '+') || byte_is(s, i, '-')) {
    std::size_t j = i + 1;
    if (digits(s, j, 2)) {
      // ":" is no digit, so with or without it only one reading can match.
      if (byte_is(s, j, ':')) ++j;
      if (digits(s, j, 2)) i = j;
    }
  }
  return i - start;
}

std::size_t time_of_day_length(std::string_view s, std::size_t start) {
  std::size_t i = start;
  if (!hours_minutes_seconds(s, i)) return 0;
  optional_fraction(s, i);
  return i - start;
}

bool is_day_or_month_name(std::string_view w) {
  if (is_ascii(w)) return is_ascii_day_or_month_name(w);
  // Non-ASCII text takes the full Unicode lowercase mapping (which can
  // change its length); a name is ASCII once lowercased.
  const std::string lower = text::to_lower(w);
  return lower.size() == 3 && is_ascii(lower) && is_ascii_day_or_month_name(lower);
}

// Only the tests that can hold for the word's first byte are made (see
// may_start_pattern), in their order.
PatternKind classify_by_patterns(std::string_view w) {
  const auto first = static_cast<unsigned char>(w[0]);
  const bool ascii_digit = first >= '0' && first <= '9';
  if (first < 0x80 && !ascii_digit) {
    if (first >= 'a' && first <= 'f') {
      if (is_uuid(w)) return PatternKind::Identifier;
      if ((w.size() == 32 || w.size() == 40 || w.size() == 64) && all_lower_hex(w)) return PatternKind::Identifier;
      return is_ipv6(w) ? PatternKind::IpAddress : PatternKind::Unclassified;
    }
    if (first == ':') return is_ipv6(w) ? PatternKind::IpAddress : PatternKind::Unclassified;
    if (first == '-') return is_number(w) ? PatternKind::Number : PatternKind::Unclassified;
    return PatternKind::Unclassified;
  }
  // Cheap rule-outs first: a date with time takes at least 19 bytes, a date
  // 10, a time of day 8 and an IPv4 address 7; a duration ends in its unit.
  const std::size_t n = w.size();
  const char last = w[n - 1];
  if (n >= 19 && iso_timestamp_length(w, 0) == n) return PatternKind::Timestamp;
  if (n >= 10 && is_date(w)) return PatternKind::Date;
  if (n >= 8 && time_of_day_length(w, 0) == n) return PatternKind::Timestamp;
  if (ascii_digit) {
    if (is_uuid(w)) return PatternKind::Identifier;
    if ((n == 32 || n == 40 || n == 64) && all_lower_hex(w)) return PatternKind::Identifier;
  }
  if ((last == 's' || last == 'm' || last == 'h' || last == 'd' || last == 'B') && is_duration(w)) {
    return PatternKind::Duration;
  }
  if (n >= 7 && is_ipv4(w)) return PatternKind::IpAddress;
  if (ascii_digit && is_ipv6(w)) return PatternKind::IpAddress;
  if (is_number(w)) return PatternKind::Number;
  return PatternKind::Unclassified;
}

PatternKind classify_candidate(std::string_view line, std::string_view word) {
  const std::size_t n = word.size();
  const auto first = static_cast<unsigned char>(word[0]);
  const std::uint8_t first_class = byte_classes[first];
  if (first_class == kDigit && all_bytes<digits8>(line, word)) {
    return (n == 32 || n == 40 || n == 64) ? PatternKind::Identifier : PatternKind::Number;
  }
  // After a lowercase hex digit only a UUID, a hash or an IPv6 address can
  // follow: 36, 32, 40 or 64 bytes, or a ":" in the word, and a hex digit or
  // ":" second. A single byte other than a digit is no pattern.
  const bool patterns =
      n > 1 &&
      (first_class == kLowerHex ? is_hex_or_colon(static_cast<unsigned char>(word[1])) &&
                                      (n == 32 || n == 36 || n == 40 || n == 64 || !all_bytes<colonless8>(line, word))
                                : may_start_pattern(first));
  if (patterns) {
    const PatternKind kind = classify_by_patterns(word);
    if (kind != PatternKind::Unclassified) return kind;
  }
  if (n > 7) {
    const bool hex = (first_class & (kDigit | kLowerHex | kUpperHex)) != 0 && all_bytes<hex8>(line, word);
    return hex ? PatternKind::Identifier : PatternKind::Unclassified;
  }
  return n == 3 && is_day_or_month_name(word) ? PatternKind::Timestamp : PatternKind::Unclassified;
}

}  // namespace patterns

PatternKind PatternMatcher::classify(std::string_view w) {
  return w.empty() ? PatternKind::Unclassified : patterns::classify_within(w, w);
}

}  // namespace morvane
