// The word patterns and the timestamp-marking pattern written as regular
// expressions and run by RE2 (with \d as Unicode Nd and \s as White_Space):
// the plain reference that the hand-written scanners are compared with.
#pragma once

#include <string>
#include <string_view>

#include "words/kinds.h"

namespace morvane::oracle {

PatternKind classify(std::string_view word);
std::string preprocess_timestamps(std::string_view line);

}  // namespace morvane::oracle

#include <random>
#include <utility>
#include <vector>

namespace morvane::testing {

// A word made to sit near the edges of the word patterns: the shapes of
// timestamps, dates, UUIDs, hashes, durations and addresses filled with
// ASCII and non-ASCII digits, hex runs of lengths around 8, 32, 40 and 64,
// and random mixes of digits, hex letters, colons, dots, signs, units,
// whitespace characters and malformed bytes, often with a small mutation.
std::string random_word(std::mt19937_64& rng);

// Random words joined by random separators (blanks, punctuation, NUL).
std::string random_line(std::mt19937_64& rng);

// The logs of the shared data folder as (file name, text), sorted by name;
// empty when the folder is absent.
std::vector<std::pair<std::string, std::string>> read_logs();

// The lines of `text` as line input splits them.
std::vector<std::string_view> log_lines(std::string_view text);

}  // namespace morvane::testing
