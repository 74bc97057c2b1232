/*
 * Builds the UTF-8 helpers on one decoder: decode reads one scalar value, or U+FFFD over a single
 * byte. Trim, char_count, code_points and the prefix functions all advance by the lengths it
 * gives. The property tests answer ASCII themselves and ask ICU for the rest. Case mapping changes
 * ASCII-only text in place; other text goes to UTF-16 for ICU's full mapping and comes back as
 * UTF-8.
 */
#include "base/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

namespace morvane::text {

Decoded decode(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t need;
  char32_t cp;
  char32_t min;
  // Leads C0 and C1 could only start overlong two-byte forms, and F5 to FF would pass U+10FFFF, so
  // they fall to the last branch along with stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  // The bytes left, lead included, must number at least need + 1; a sequence cut off by the end
  // decodes as one replacement byte, so the caller resumes at the next byte.
  if (s.size() - i <= need) return {0xFFFD, 1};
  for (std::size_t k = 1; k <= need; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 gives 0, below 0x800), values past U+10FFFF from F4 leads,
  // and encoded surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
  return {cp, need + 1};
}

// The value's size picks the length: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_white_space(char32_t cp) {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool is_decimal_digit(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  return u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER;
}

bool is_grapheme_extend(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND); }

namespace {

using CaseMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::string map_case(std::string_view s, CaseMap map) {
  bool ascii = true;
  for (char c : s) ascii &= static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    std::string out(s);
    const bool upper = map == u_strToUpper;
    for (char& c : out) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  std::vector<UChar> src;
  src.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    i += d.length;
    if (d.cp >= 0x10000) {
      // Values above U+FFFF become a surrogate pair; 0xD7C0 is 0xD800 less 0x10000 >> 10, so
      // U+1F600 gives D83D DE00.
      src.push_back(static_cast<UChar>(0xD7C0 + (d.cp >> 10)));
      src.push_back(static_cast<UChar>(0xDC00 | (d.cp & 0x3FF)));
    } else {
      src.push_back(static_cast<UChar>(d.cp));
    }
  }
  // Sixteen spare units cover most growth; on U_BUFFER_OVERFLOW_ERROR ICU returns the length it
  // needs, and the second call maps into exactly that much.
  std::vector<UChar> dst(src.size() + 16);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n =
      map(dst.data(), static_cast<int32_t>(dst.size()), src.data(), static_cast<int32_t>(src.size()), "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    dst.resize(static_cast<std::size_t>(n));
    status = U_ZERO_ERROR;
    n = map(dst.data(), n, src.data(), static_cast<int32_t>(src.size()), "", &status);
  }
  std::string out;
  out.reserve(s.size());
  for (int32_t i = 0; i < n; ++i) {
    char32_t cp = dst[static_cast<std::size_t>(i)];
    // A high surrogate followed by a low one is joined into one value; a lone one is written as it
    // stands.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
      const char32_t lo = dst[static_cast<std::size_t>(i) + 1];
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    append_utf8(out, cp);
  }
  return out;
}

}  // namespace

bool is_identifier(std::string_view s) {
  return !s.empty() && is_identifier_start(s.front()) && std::all_of(s.begin() + 1, s.end(), is_identifier_char);
}

std::string to_upper(std::string_view s) { return map_case(s, u_strToUpper); }
std::string to_lower(std::string_view s) { return map_case(s, u_strToLower); }

std::string_view trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const Decoded d = decode(s, begin);
    if (!is_white_space(d.cp)) break;
    begin += d.length;
  }
  // An ASCII byte is a character of its own wherever it stands, so text that
  // ends in one other than White_Space ends there.
  if (begin < s.size()) {
    const auto last = static_cast<unsigned char>(s.back());
    if (last < 0x80 && !is_white_space(last)) return s.substr(begin);
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < s.size();) {
    const Decoded d = decode(s, i);
    i += d.length;
    // end tracks the byte after the last non-space character, so trailing White_Space of any
    // length is dropped; text of only White_Space gives an empty view at its end.
    if (!is_white_space(d.cp)) end = i;
  }
  return s.substr(begin, end - begin);
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  // Each invalid byte counts as one character, as decode gives it length 1.
  for (std::size_t i = 0; i < s.size(); ++n) i += decode(s, i).length;
  return n;
}

std::u32string code_points(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    out.push_back(d.cp);
    i += d.length;
  }
  return out;
}

std::string_view prefix_bytes(std::string_view s, std::size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t next = i + decode(s, i).length;
    // Stops before a character that would cross the limit: "aé" with max 2 keeps "a", as é ends at
    // byte 3.
    if (next > max_bytes) break;
    end = i = next;
  }
  return s.substr(0, end);
}

std::string_view prefix_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += decode(s, i).length;
  return s.substr(0, i);
}

}  // namespace morvane::text
