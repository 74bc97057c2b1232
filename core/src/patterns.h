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

#include <cstddef>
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

}  // namespace patterns

}  // namespace morvane
