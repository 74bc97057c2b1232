// The tokenizer's scan over one line, handing each token to a sink as it
// is cut, so that a caller can take the tokens in its own form without a
// list of them in between. Tokenizer::tokenize_into is the scan with a sink
// that keeps a list of Token.
//
// A sink has two members, called in token order:
//   void text(TokenKind kind, std::string_view text);  // a text-carrying token
//   void separator(Cut cut, const char* at);           // the separator at `at`
// A separator makes a Whitespace token where `cut` is Cut::Blank, a
// Punctuation token of its one character where it is Cut::Punctuation, and
// none where it is Cut::Nul.
//
// A sink may also declare
//   static constexpr bool kSkipsPlainWords = true;
// when a Word token that a blank or punctuation separator both leads and
// ends leaves no trace in it, and neither do those separators (the shape
// key writer of the templates is one). The scan then hands it only the
// words of such a stretch that could be typed, where it can tell that the
// others are not (see plain_block).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "words/classify.h"
#include "words/kinds.h"
#include "words/timestamp.h"

namespace morvane::token_scan {

// The scan takes the separators of this many bytes at a time, as bits.
inline constexpr std::size_t kBlock = 64;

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
inline constexpr std::array<Cut, 256> cuts = make_cuts();

// The separators among bytes [base, min(base + 64, n)) of `line`, one bit
// per byte (bit k for byte base + k), byte by byte.
inline std::uint64_t separators_portable(std::string_view line, std::size_t base) {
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
    const __m128i sep =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(v, ' '), eq(v, '\t')), _mm_or_si128(eq(v, '\0'), eq(v, ','))),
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
inline std::uint64_t separators(std::string_view line, std::size_t base) {
#if defined(__SSE2__)
  if constexpr (kVector) return separators_sse2(line, base);
#endif
  return separators_portable(line, base);
}

// Whether the 64 bytes of `line` from `base` hold no NUL byte and none that
// a typed word of fewer than 8 bytes but 3 needs (see words/classify.h): an
// ASCII digit, a non-ASCII byte (of a digit perhaps) or the ":" of an IPv6
// address. A "-" leads a number only with digits, and the dashed UUID is
// longer. So a word of such bytes is unclassified unless it is 3 bytes long
// (a weekday or month name) or longer than 7 (a run of hex digits, say).
inline bool plain_block_portable(std::string_view line, std::size_t base) {
  for (std::size_t k = base; k < base + kBlock; ++k) {
    const auto c = static_cast<unsigned char>(line[k]);
    if ((c >= '0' && c <= ':') || c == 0 || c >= 0x80) return false;
  }
  return true;
}

#if defined(__SSE2__)
inline bool plain_block_sse2(std::string_view line, std::size_t base) {
  __m128i typing = _mm_setzero_si128();
  for (std::size_t k = 0; k < kBlock; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + base + k));
    // "0" to ":" as signed bytes, which leaves out the non-ASCII ones; those
    // have their top bit set, which v itself brings in.
    const __m128i digit_or_colon =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8(':' + 1)));
    typing =
        _mm_or_si128(typing, _mm_or_si128(_mm_or_si128(digit_or_colon, v), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
  }
  return _mm_movemask_epi8(typing) == 0;
}
#endif

// The block [base, base + 64) of `line`, which must lie within it.
template <bool kVector>
inline bool plain_block(std::string_view line, std::size_t base) {
#if defined(__SSE2__)
  if constexpr (kVector) return plain_block_sse2(line, base);
#endif
  return plain_block_portable(line, base);
}

template <class Sink>
concept SkipsPlainWords = Sink::kSkipsPlainWords;

// Whether a word of `size` bytes that a blank or punctuation separator leads
// and ends, all of whose bytes are plain (no digit, colon, NUL or non-ASCII
// byte), could be typed: only those of 3 bytes or of more than 7 can.
constexpr bool plain_word_may_be_typed(std::size_t size) { return size == 3 || size > 7; }

// Hands the word [begin, end) of `line`, if not empty, to the sink.
template <class Sink>
inline void add_word(std::string_view line, std::size_t begin, std::size_t end, Sink& sink) {
  if (end > begin) {
    const std::string_view word(line.data() + begin, end - begin);
    sink.text(kind_of(patterns::classify_within(line, word)), word);
  }
}

// The separators are ASCII, and no byte of a multi-byte UTF-8 sequence (nor
// a malformed byte, which counts as one character) is ASCII, so walking the
// bytes cuts exactly where walking the characters would. The timestamp marks
// are not inserted: a match's start and end simply end the current word.
// The separators are found 64 bytes at a time, as bits.
template <bool kVector, class Sink>
void scan(std::string_view line, Sink& sink) {
  const std::size_t n = line.size();
  const char* const s = line.data();
  patterns::Span mark = patterns::next_timestamp<kVector>(line, 0);
  bool in_mark = false;
  // The next mark: the match's start, or its end once inside it.
  std::size_t cut = mark.begin;
  std::size_t word_start = 0;
  // Whether the block before was a plain one taken by its word bits: then
  // the word that goes on from it is led by a blank or punctuation separator
  // and its bytes there are plain too.
  bool after_plain_block = false;
  for (std::size_t base = 0; base < n; base += kBlock) {
    const std::size_t block_end = std::min(n, base + kBlock);
    std::uint64_t seps = separators<kVector>(line, base);
    if constexpr (SkipsPlainWords<Sink>) {
      if (seps != 0 && !in_mark && cut >= block_end && block_end - base == kBlock && plain_block<kVector>(line, base)) {
        // No mark and no NUL byte here. The first word may have begun in an
        // earlier block, and the last one goes on into the next: those are
        // taken as usual, the first one unless it began in a plain block.
        // Between them every word is led and ended by a blank or punctuation
        // separator, and only those that plain_word_may_be_typed passes are
        // taken: they are picked out by the bits of the word bytes (3 bytes,
        // or 8 and more), bit p standing for byte base + p.
        const auto first = static_cast<std::size_t>(std::countr_zero(seps));
        const std::size_t last = kBlock - 1 - static_cast<std::size_t>(std::countl_zero(seps));
        if (!after_plain_block || plain_word_may_be_typed(base + first - word_start)) {
          add_word(line, word_start, base + first, sink);
        }
        sink.separator(cuts[static_cast<unsigned char>(s[base + first])], s + base + first);
        const std::uint64_t word = ~seps;
        const std::uint64_t starts = word & (seps << 1) & bits_below(last);
        const std::uint64_t runs2 = word & (word >> 1);    // bytes p and p + 1 are word bytes
        const std::uint64_t runs4 = runs2 & (runs2 >> 2);  // p to p + 3
        const std::uint64_t runs8 = runs4 & (runs4 >> 4);  // p to p + 7
        const std::uint64_t three = runs2 & (word >> 2) & (seps >> 3);
        for (std::uint64_t picked = starts & (three | runs8); picked != 0; picked &= picked - 1) {
          const auto begin = static_cast<std::size_t>(std::countr_zero(picked));
          const std::size_t end = begin + static_cast<std::size_t>(std::countr_zero(seps >> begin));
          add_word(line, base + begin, base + end, sink);
          sink.separator(cuts[static_cast<unsigned char>(s[base + end])], s + base + end);
        }
        word_start = base + last + 1;
        after_plain_block = true;
        continue;
      }
      after_plain_block = false;
    }
    for (;;) {
      const std::size_t at = seps != 0 ? base + static_cast<std::size_t>(std::countr_zero(seps)) : block_end;
      if (cut <= at && cut < block_end) {
        // A mark first (where one falls on a separator, it ends the word there
        // and the separator then ends an empty one).
        if (in_mark && word_start == mark.begin) {
          // The whole match as one word: a date with time or a time of day.
          sink.text(TokenKind::Timestamp, line.substr(mark.begin, cut - mark.begin));
        } else {
          add_word(line, word_start, cut, sink);
        }
        word_start = cut;
        if (in_mark) {
          mark = patterns::next_timestamp<kVector>(line, cut);
          cut = mark.begin;
        } else {
          cut = mark.end;
        }
        in_mark = !in_mark;
        continue;
      }
      if (seps == 0) break;
      seps &= seps - 1;
      add_word(line, word_start, at, sink);
      word_start = at + 1;
      sink.separator(cuts[static_cast<unsigned char>(s[at])], s + at);
    }
  }
  add_word(line, word_start, n, sink);
}

}  // namespace morvane::token_scan
