// UTF-8 and Unicode helpers shared by every module. Texts are UTF-8; a byte
// that does not start a valid sequence decodes as U+FFFD of length 1, so no
// helper reads past the end or loops on bad input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane::text {

struct Decoded {
  char32_t cp;
  std::size_t length;  // bytes consumed, at least 1
};

// Decodes the scalar value starting at byte `i` (< text.size()).
Decoded decode(std::string_view text, std::size_t i);

void append_utf8(std::string& out, char32_t cp);

// Unicode properties (ICU), with ASCII fast paths.
bool is_white_space(char32_t cp);      // White_Space
bool is_decimal_digit(char32_t cp);    // general category Nd
bool is_grapheme_extend(char32_t cp);  // Grapheme_Extend

// Whether `c` is one of the ASCII digits 0-9.
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The identifiers of the pipeline language, which name the keys of its
// paths: an ASCII letter or "_", then ASCII letters, digits and "_".
constexpr bool is_identifier_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool is_identifier_char(char c) { return is_identifier_start(c) || is_ascii_digit(c); }

// Whether the whole of `s` is one identifier, so that a pipeline path can
// write it as one key (".user_agent", but not ".user-agent" or ".a.b").
bool is_identifier(std::string_view s);

// Byte length of the decimal digit (general category Nd) at byte `i`, or 0
// where there is none, also at or past the end.
inline std::size_t digit_at(std::string_view s, std::size_t i) {
  if (i >= s.size()) return 0;
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return is_ascii_digit(s[i]) ? 1 : 0;
  const Decoded d = decode(s, i);
  return is_decimal_digit(d.cp) ? d.length : 0;
}

// Advances `i` over exactly `n` decimal digits; false (and `i` unspecified)
// if fewer follow.
inline bool digits(std::string_view s, std::size_t& i, int n) {
  for (; n > 0; --n) {
    const std::size_t len = digit_at(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// Full Unicode case mapping of the whole text.
std::string to_upper(std::string_view s);
std::string to_lower(std::string_view s);

// The text without leading and trailing White_Space.
std::string_view trim(std::string_view s);

// Number of scalar values.
std::size_t char_count(std::string_view s);

// The scalar values, in order.
std::u32string code_points(std::string_view s);

// The longest prefix of at most `max_bytes` bytes that ends on a character
// boundary.
std::string_view prefix_bytes(std::string_view s, std::size_t max_bytes);

// The prefix holding the first `n` characters (all of `s` if it has fewer).
std::string_view prefix_chars(std::string_view s, std::size_t n);

}  // namespace morvane::text
