/*
 * Generates random words and lines for comparing the scanners with their references. random_word
 * builds one of three kinds of word: a filled shape template, a hex or digit run, or a mix of
 * pieces. It then applies up to two byte-level mutations. random_line joins up to six such words
 * with randomly chosen separators. All randomness comes from the caller's generator, so one seed
 * reproduces a word or line.
 */
#include "testing/pattern_words.h"

#include <cstddef>
#include <string_view>

namespace morvane::testing {
namespace {

template <class T, std::size_t N>
const T& pick(std::mt19937_64& rng, const T (&items)[N]) {
  return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

bool chance(std::mt19937_64& rng, double p) { return std::bernoulli_distribution(p)(rng); }

std::string random_digit(std::mt19937_64& rng) {
  // Arabic-Indic three, Devanagari seven, fullwidth three, mathematical bold
  // eight (four bytes).
  static const char* const other[] = {"\xD9\xA3", "\xE0\xA5\xAD", "\xEF\xBC\x93", "\xF0\x9D\x9F\x96"};
  // Nine draws in ten give an ASCII digit.
  if (chance(rng, 0.9)) return std::string(1, static_cast<char>('0' + rng() % 10));
  return pick(rng, other);
}

char random_hex(std::mt19937_64& rng, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  return digits[rng() % 16];
}

std::string from_shape(std::mt19937_64& rng, std::string_view shape) {
  std::string out;
  // The case is chosen once per word, so every hex digit of one shape shares it.
  const bool upper = chance(rng, 0.1);
  for (char c : shape) {
    if (c == 'D') {
      out += random_digit(rng);
    } else if (c == 'H') {
      out += random_hex(rng, upper);
    } else {
      out += c;
    }
  }
  return out;
}

const char* const kPieces[] = {
    "0",
    "1",
    "2",
    "5",
    "9",
    "\xD9\xA3",
    "\xF0\x9D\x9F\x96",
    "a",
    "b",
    "f",
    "A",
    "F",
    ":",
    "::",
    ".",
    "-",
    "+",
    "T",
    "Z",
    "ms",
    "s",
    "m",
    "h",
    "d",
    "MB",
    "GB",
    "KB",
    "B",
    "mb",
    "x",
    "g",
    "n",
    "o",
    "M",
    "\xC3\xA9",
    "\xC2\xA0",
    "\xE3\x80\x80",
    "\r",
    "\n",
    "\v",
    " ",
    "\t",
    "\xC3",
    "\x80",
    "\xED\xA0\x80",
    "\xE2\x80\xA8",
};

// (A no-break space before digits is written as two joined literals, so
// that the hex escape stops where it should.)
const char* const kShapes[] = {
    "DDDD-DD-DDTDD:DD:DD",
    "DDDD-DD-DDTDD:DD:DD.DDDZ",
    "DDDD-DD-DD DD:DD:DD+DD:DD",
    "DDDD-DD-DD DD:DD:DD-DDDD",
    "DDDD-DD-DD\tDD:DD:DD.D",
    ("DDDD-DD-DD\xC2\xA0"
     "DD:DD:DD"),
    "DDDD-DD-DDTDD:DD:DD+DD:D",
    "DDDD-DD-DD",
    "DD:DD:DD",
    "DD:DD:DD.DDDDDD",
    "HHHHHHHH-HHHH-HHHH-HHHH-HHHHHHHHHHHH",
    "D.D.D.D",
    "DDD.DDD.DDD.DDD",
    "DDDD.D.D.D",
    "DDms",
    "D.DGB",
    "DDDs",
    "D.Dh",
    "DKB",
    "-D.D",
    "-DDDD",
    "D.",
    "HHHH::H",
    "H::",
    "::H",
    "HH:HH::HH:H",
    "Mon",
    "dEc",
    "MAY",
};

}  // namespace

std::string random_word(std::mt19937_64& rng) {
  std::string w;
  const int kind = static_cast<int>(rng() % 3);
  if (kind == 0) {
    w = from_shape(rng, pick(rng, kShapes));
  } else if (kind == 1) {
    // 7 and 8 sit on either side of classify's over-seven-character hex rule, and the other
    // triples straddle its fixed hex lengths of 32, 40 and 64.
    static const std::size_t lengths[] = {7, 8, 9, 31, 32, 33, 39, 40, 41, 63, 64, 65};
    const std::size_t n = pick(rng, lengths);
    const bool digits_only = chance(rng, 0.2);
    // Uppercase runs miss the lowercase-only hex patterns and can reach only the fallback hex
    // rule.
    const bool upper = chance(rng, 0.2);
    for (std::size_t i = 0; i < n; ++i) w += digits_only ? static_cast<char>('0' + rng() % 10) : random_hex(rng, upper);
  } else {
    const std::size_t n = 1 + rng() % 8;
    for (std::size_t i = 0; i < n; ++i) w += pick(rng, kPieces);
  }
  // A small mutation: drop a byte, or put in a piece.
  const int mutations = static_cast<int>(rng() % 3);
  // When `at == w.size()` or the coin says insert, a piece goes in; an erase may split a
  // multi-byte character. The loop stops once the word is empty.
  for (int m = 0; m < mutations && !w.empty(); ++m) {
    const std::size_t at = rng() % (w.size() + 1);
    if (chance(rng, 0.5) && at < w.size()) {
      w.erase(at, 1);
    } else {
      w.insert(at, pick(rng, kPieces));
    }
  }
  return w;
}

std::string random_line(std::mt19937_64& rng) {
  using namespace std::string_view_literals;
  // The "\0"sv literal keeps its NUL, which a string_view built from the plain char pointer would
  // lose; the empty separator joins words directly.
  static const std::string_view separators[] = {" ", " ", "  ", "\t", ",",    "(", ")", ";",
                                                "[", "]", "{",  "}",  "\0"sv, "=", ":", ""};
  std::string line;
  // Makes zero to six words; zero gives an empty line, and separators go only between words.
  const std::size_t n = rng() % 7;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) line += pick(rng, separators);
    line += random_word(rng);
  }
  return line;
}

}  // namespace morvane::testing
