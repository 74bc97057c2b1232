/*
 * Holds the regular-expression reference for word classification and timestamp marking. Each
 * pattern is compiled once, on the first call of the function that owns it, and is kept for the
 * rest of the program. classify tests the patterns in a fixed order, and the first hit decides the
 * kind. If none hits, it falls back to a hex-run check and then a weekday or month-name check.
 */
#include "testing/classify_oracle.h"

#include <re2/re2.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/text.h"
#include "base/unicode_regex.h"
#include "words/timestamp.h"

namespace morvane::oracle {
namespace {

// A fixed pattern compiled with the library's Unicode classes and options.
struct Compiled {
  explicit Compiled(std::string_view pattern) {
    Result<std::shared_ptr<const RE2>> compiled = regex::compile(pattern);
    // A fixed pattern that fails to compile ends the program.
    if (!compiled) std::abort();
    re = std::move(compiled).value();
  }
  std::shared_ptr<const RE2> re;
};

// PartialMatch is used, but every classify pattern is anchored with ^ and $, so the whole word
// must match.
bool holds(const Compiled& p, std::string_view word) { return RE2::PartialMatch(word, *p.re); }

}  // namespace

PatternKind classify(std::string_view word) {
  static const Compiled iso("^\\d{4}-\\d{2}-\\d{2}[\\sT]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:?\\d{2})?$");
  static const Compiled date("^\\d{4}-\\d{2}-\\d{2}$");
  static const Compiled time("^\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?$");
  static const Compiled uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  static const Compiled hex32("^[0-9a-f]{32}$");
  static const Compiled hex40("^[0-9a-f]{40}$");
  static const Compiled hex64("^[0-9a-f]{64}$");
  static const Compiled duration("^\\d+(\\.\\d+)?(ms|s|m|h|d|MB|GB|KB|B)$");
  static const Compiled ipv4("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$");
  static const Compiled ipv6("^[0-9a-f:]+::[0-9a-f:]*$");
  static const Compiled number("^-?\\d+(\\.\\d+)?$");

  if (holds(iso, word)) return PatternKind::Timestamp;
  if (holds(date, word)) return PatternKind::Date;
  if (holds(time, word)) return PatternKind::Timestamp;
  // Order matters: a 32-digit run such as 12345678901234567890123456789012 matches hex32 here, so
  // it becomes an Identifier and never reaches the number test.
  if (holds(uuid, word) || holds(hex32, word) || holds(hex40, word) || holds(hex64, word)) {
    return PatternKind::Identifier;
  }
  if (holds(duration, word)) return PatternKind::Duration;
  if (holds(ipv4, word) || holds(ipv6, word)) return PatternKind::IpAddress;
  if (holds(number, word)) return PatternKind::Number;
  // This fallback tests ASCII bytes only, in either case, so a 40-character uppercase hex run,
  // which the lowercase hex patterns miss, still becomes an Identifier.
  if (word.size() > 7) {
    for (char c : word) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
        return PatternKind::Unclassified;
      }
    }
    return PatternKind::Identifier;
  }
  if (word.size() == 3) {
    const std::string lower = text::to_lower(word);
    for (const char* name : {"mon", "tue", "wed", "thu", "fri", "sat", "sun", "jan", "feb", "mar", "apr", "may", "jun",
                             "jul", "aug", "sep", "oct", "nov", "dec"}) {
      if (lower == name) return PatternKind::Timestamp;
    }
  }
  return PatternKind::Unclassified;
}

std::string preprocess_timestamps(std::string_view line) {
  static const Compiled marker(TIMESTAMP_PATTERN);
  std::string out;
  std::size_t done = 0;
  std::string_view m;
  // Each search starts at `done`, the end of the previous match, so matches never overlap; `m`
  // receives the whole match.
  while (marker.re->Match(line, done, line.size(), RE2::UNANCHORED, &m, 1)) {
    const auto begin = static_cast<std::size_t>(m.data() - line.data());
    out.append(line.substr(done, begin - done));
    out.push_back('\0');
    out.append(m);
    out.push_back('\0');
    done = begin + m.size();
  }
  out.append(line.substr(done));
  return out;
}

}  // namespace morvane::oracle
