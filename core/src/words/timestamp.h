// The timestamp search of the tokenizer: where the next match of
// TIMESTAMP_PATTERN lies in a line. A match has the shape of the classifier's
// test 1 or 3 (patterns::iso_timestamp_length, time_of_day_length).
#pragma once

#include <cstddef>
#include <string_view>

namespace morvane {

// The timestamp-marking expression. Matches are found left to right without
// overlap; at one start the date-with-time alternative wins over the time
// alone. "\d" is any Unicode decimal digit, "\s" any White_Space character.
inline constexpr std::string_view TIMESTAMP_PATTERN =
    "\\d{4}-\\d{2}-\\d{2}[\\sT]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:?\\d{2})?|\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?";

namespace patterns {

// Start and end byte of a timestamp match, {npos, npos} for none.
struct Span {
  std::size_t begin;
  std::size_t end;
};
inline constexpr std::size_t npos = std::string_view::npos;

// The first TIMESTAMP_PATTERN match at or after byte `from` of `line`.
// kVector picks the 16-byte scans where SSE2 is there (false: the plain
// ones, which the tests compare with them).
template <bool kVector>
Span next_timestamp(std::string_view line, std::size_t from);
extern template Span next_timestamp<true>(std::string_view, std::size_t);
extern template Span next_timestamp<false>(std::string_view, std::size_t);

}  // namespace patterns

}  // namespace morvane
