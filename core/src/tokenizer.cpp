#include "tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text.h"

namespace morvane {
namespace {

// Start and end byte of the first timestamp match at or after `from`, or
// {npos, npos}.
struct Span {
  std::size_t begin;
  std::size_t end;
};
constexpr std::size_t npos = std::string_view::npos;

inline bool is_ascii_digit(unsigned char b) { return b >= '0' && b <= '9'; }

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
  std::size_t n = patterns::iso_timestamp_length(s, i);
  if (n == 0) n = patterns::time_of_day_length(s, i);
  return n;
}

// The first ":" at or after `i`, or npos; kVector picks the 16-byte scan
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
      for (; i + 16 <= n; i += 16) {
        if (const unsigned m = colons(i)) return i + static_cast<std::size_t>(std::countr_zero(m));
      }
      if (i < n) {
        // The last 16 bytes, less those before `i`.
        if (const unsigned m = colons(n - 16) >> (16 - (n - i))) return i + static_cast<std::size_t>(std::countr_zero(m));
      }
      return npos;
    }
  }
#endif
  return s.find(':', i);
}

// True when no byte of [lo, end) is above 0x7F; end - lo is at most 16.
inline bool ascii_bytes(const char* p, std::size_t lo, std::size_t end) {
  if (end - lo >= 8) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, p + lo, 8);
    std::memcpy(&b, p + end - 8, 8);
    return ((a | b) & 0x8080808080808080u) == 0;
  }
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
    const std::size_t lo = std::max(i, colon >= kMaxBytesBeforeColon ? colon - kMaxBytesBeforeColon : 0);
    // When the 13 bytes before the ":" are ASCII they are 13 characters, and
    // a match's text before its first ":" is 13 characters (a date with
    // time) or 2 (a time of day): it starts 13 or 2 bytes before.
    const std::size_t near = std::max(lo, colon >= kAsciiDateTimeColon ? colon - kAsciiDateTimeColon : 0);
    if (ascii_bytes(s.data(), near, colon)) {
      if (colon >= lo + kAsciiDateTimeColon) {
        const std::size_t j = colon - kAsciiDateTimeColon;
        if (s[j + 4] == '-' && s[j + 7] == '-' && is_ascii_digit(static_cast<unsigned char>(s[j]))) {
          if (const std::size_t n = patterns::iso_timestamp_length(s, j)) return {j, j + n};
        }
      }
      if (colon >= lo + kAsciiTimeColon) {
        const std::size_t j = colon - kAsciiTimeColon;
        if (is_ascii_digit(static_cast<unsigned char>(s[j])) && is_ascii_digit(static_cast<unsigned char>(s[j + 1]))) {
          if (const std::size_t n = patterns::time_of_day_length(s, j)) return {j, j + n};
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

constexpr TokenKind kind_of(PatternKind k) {
  switch (k) {
    case PatternKind::Timestamp: return TokenKind::Timestamp;
    case PatternKind::Date: return TokenKind::Date;
    case PatternKind::Number: return TokenKind::Number;
    case PatternKind::Identifier: return TokenKind::Identifier;
    case PatternKind::Duration: return TokenKind::Duration;
    case PatternKind::IpAddress: return TokenKind::IpAddress;
    case PatternKind::Unclassified: return TokenKind::Word;
  }
  return TokenKind::Word;
}

constexpr std::size_t kBlock = 64;

// Bits 0 to k-1, for k up to 64.
inline std::uint64_t bits_below(std::size_t k) { return k >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1; }

// Per byte: what ends a word and what the separator gives.
enum class Cut : std::uint8_t { None, Blank, Punctuation, Nul };

constexpr std::array<Cut, 256> make_cuts() {
  std::array<Cut, 256> t{};
  t[' '] = t['\t'] = Cut::Blank;
  for (char c : {'(', ')', ',', ';', '[', ']', '{', '}'}) t[static_cast<unsigned char>(c)] = Cut::Punctuation;
  t[0] = Cut::Nul;
  return t;
}
constexpr std::array<Cut, 256> cuts = make_cuts();

// The separators among bytes [base, min(base + 64, n)) of `line`, one bit
// per byte (bit k for byte base + k), byte by byte.
std::uint64_t separators_portable(std::string_view line, std::size_t base) {
  std::uint64_t bits = 0;
  const std::size_t count = std::min(kBlock, line.size() - base);
  for (std::size_t k = 0; k < count; ++k) {
    bits |= std::uint64_t{cuts[static_cast<unsigned char>(line[base + k])] != Cut::None} << k;
  }
  return bits;
}

#if defined(__SSE2__)
// The same 16 bytes at a time.
inline std::uint64_t separators_sse2(std::string_view line, std::size_t base) {
  const char* const p = line.data();
  const std::size_t n = line.size();
  const auto of = [](__m128i v) -> std::uint64_t {
    const auto eq = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
    // ( ) differ in the low bit, [ { and ] } in bit 5.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i sep = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(eq(v, ' '), eq(v, '\t')), _mm_or_si128(eq(v, '\0'), eq(v, ','))),
        _mm_or_si128(_mm_or_si128(eq(v, ';'), eq(_mm_or_si128(v, _mm_set1_epi8(1)), ')')),
                     _mm_or_si128(eq(lower, '{'), eq(lower, '}'))));
    return static_cast<unsigned>(_mm_movemask_epi8(sep));
  };
  const auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  if (base + kBlock <= n) {
    return of(load(base)) | (of(load(base + 16)) << 16) | (of(load(base + 32)) << 32) | (of(load(base + 48)) << 48);
  }
  std::uint64_t bits = 0;
  std::size_t k = 0;
  for (; base + k + 16 <= n; k += 16) bits |= of(load(base + k)) << k;
  if (base + k < n) {
    // The rest is read as the line's last 16 bytes, shifted down; a line
    // shorter than 16 bytes through a copy (whose zeros count for nothing).
    if (n >= 16) {
      bits |= (of(load(n - 16)) >> (base + k + 16 - n)) << k;
    } else {
      alignas(16) char copy[16] = {};
      std::memcpy(copy, p, n);
      bits = of(_mm_load_si128(reinterpret_cast<const __m128i*>(copy))) & bits_below(n);
    }
  }
  return bits;
}
#endif

template <bool kVector>
std::uint64_t separators(std::string_view line, std::size_t base) {
#if defined(__SSE2__)
  if constexpr (kVector) return separators_sse2(line, base);
#endif
  return separators_portable(line, base);
}

// Appends the word [begin, end) of `line`, if not empty.
inline void add_word(std::string_view line, std::size_t begin, std::size_t end, std::vector<Token>& out) {
  if (end > begin) {
    const std::string_view word = line.substr(begin, end - begin);
    out.push_back({kind_of(patterns::classify_within(line, word)), word});
  }
}

// The separators are ASCII, and no byte of a multi-byte UTF-8 sequence (nor
// a malformed byte, which counts as one character) is ASCII, so walking the
// bytes cuts exactly where walking the characters would. The timestamp marks
// are not inserted: a match's start and end simply end the current word.
// The separators are found 64 bytes at a time, as bits.
template <bool kVector>
void tokenize_line(std::string_view line, std::vector<Token>& out) {
  out.clear();
  const std::size_t n = line.size();
  const char* const s = line.data();
  Span mark = next_timestamp<kVector>(line, 0);
  bool in_mark = false;
  // The next mark: the match's start, or its end once inside it.
  std::size_t cut = mark.begin;
  std::size_t word_start = 0;
  for (std::size_t base = 0; base < n; base += kBlock) {
    const std::size_t block_end = std::min(n, base + kBlock);
    std::uint64_t seps = separators<kVector>(line, base);
    for (;;) {
      const std::size_t at = seps != 0 ? base + static_cast<std::size_t>(std::countr_zero(seps)) : block_end;
      if (cut <= at && cut < block_end) {
        // A mark first (where one falls on a separator, it ends the word there
        // and the separator then ends an empty one).
        if (in_mark && word_start == mark.begin) {
          // The whole match as one word: a date with time or a time of day.
          out.push_back({TokenKind::Timestamp, line.substr(mark.begin, cut - mark.begin)});
        } else {
          add_word(line, word_start, cut, out);
        }
        word_start = cut;
        if (in_mark) {
          mark = next_timestamp<kVector>(line, cut);
          cut = mark.begin;
        } else {
          cut = mark.end;
        }
        in_mark = !in_mark;
        continue;
      }
      if (seps == 0) break;
      seps &= seps - 1;
      add_word(line, word_start, at, out);
      word_start = at + 1;
      const Cut c = cuts[static_cast<unsigned char>(s[at])];
      if (c != Cut::Nul) {
        const bool punctuation = c == Cut::Punctuation;
        out.push_back({punctuation ? TokenKind::Punctuation : TokenKind::Whitespace,
                       std::string_view(punctuation ? s + at : nullptr, punctuation ? 1 : 0)});
      }
    }
  }
  add_word(line, word_start, n, out);
}

}  // namespace

void Tokenizer::tokenize_into(std::string_view line, std::vector<Token>& out) { tokenize_line<true>(line, out); }

void detail::tokenize_into_portable(std::string_view line, std::vector<Token>& out) { tokenize_line<false>(line, out); }

Token Tokenizer::classify_word(std::string_view word) {
  return {kind_of(PatternMatcher::classify(word)), word};
}

std::vector<Token> Tokenizer::tokenize(std::string_view line) {
  std::vector<Token> tokens;
  tokenize_into(line, tokens);
  return tokens;
}

std::string Tokenizer::preprocess_timestamps(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 4);
  std::size_t done = 0;
  for (Span m = next_timestamp<true>(line, 0); m.begin != npos; m = next_timestamp<true>(line, m.end)) {
    out.append(line.substr(done, m.begin - done));
    out.push_back('\0');
    out.append(line.substr(m.begin, m.end - m.begin));
    out.push_back('\0');
    done = m.end;
  }
  out.append(line.substr(done));
  return out;
}

std::vector<const Token*> value_tokens(const std::vector<Token>& tokens) {
  std::vector<const Token*> values;
  for (const Token& t : tokens) {
    if (t.carries_text()) values.push_back(&t);
  }
  return values;
}

}  // namespace morvane
