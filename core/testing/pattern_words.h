// Random words and lines made to sit near the edges of the word patterns and
// the timestamp marking, for the tests that compare the scanners with their
// plain references.
#pragma once

#include <random>
#include <string>

namespace morvane::testing {

// A word made to sit near the edges of the word patterns: the shapes of
// timestamps, dates, UUIDs, hashes, durations and addresses filled with
// ASCII and non-ASCII digits, hex runs of lengths around 8, 32, 40 and 64,
// and random mixes of digits, hex letters, colons, dots, signs, units,
// whitespace characters and malformed bytes, often with a small mutation.
std::string random_word(std::mt19937_64& rng);

// Random words joined by random separators (blanks, punctuation, NUL).
std::string random_line(std::mt19937_64& rng);

}  // namespace morvane::testing
