#include "testing/classify_oracle.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "input/entry_parser.h"
#include "base/text.h"
#include "words/timestamp.h"
#include "base/unicode_regex.h"

namespace morvane::oracle {
namespace {

// A fixed pattern compiled with the library's Unicode classes and options.
struct Compiled {
  explicit Compiled(std::string_view pattern) {
    Result<std::shared_ptr<const RE2>> compiled = regex::compile(pattern);
    if (!compiled) std::abort();
    re = std::move(compiled).value();
  }
  std::shared_ptr<const RE2> re;
};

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
  if (holds(uuid, word) || holds(hex32, word) || holds(hex40, word) || holds(hex64, word)) {
    return PatternKind::Identifier;
  }
  if (holds(duration, word)) return PatternKind::Duration;
  if (holds(ipv4, word) || holds(ipv6, word)) return PatternKind::IpAddress;
  if (holds(number, word)) return PatternKind::Number;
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
    for (const char* name : {"mon", "tue", "wed", "thu", "fri", "sat", "sun", "jan", "feb", "mar", "apr", "may",
                             "jun", "jul", "aug", "sep", "oct", "nov", "dec"}) {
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
  if (chance(rng, 0.9)) return std::string(1, static_cast<char>('0' + rng() % 10));
  return pick(rng, other);
}

char random_hex(std::mt19937_64& rng, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  return digits[rng() % 16];
}

std::string from_shape(std::mt19937_64& rng, std::string_view shape) {
  std::string out;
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
    "0", "1", "2", "5", "9", "\xD9\xA3", "\xF0\x9D\x9F\x96", "a", "b", "f", "A", "F", ":", "::", ".", "-", "+",
    "T", "Z", "ms", "s", "m", "h", "d", "MB", "GB", "KB", "B", "mb", "x", "g", "n", "o", "M", "\xC3\xA9",
    "\xC2\xA0", "\xE3\x80\x80", "\r", "\n", "\v", " ", "\t", "\xC3", "\x80", "\xED\xA0\x80", "\xE2\x80\xA8",
};

// (A no-break space before digits is written as two joined literals, so
// that the hex escape stops where it should.)
const char* const kShapes[] = {
    "DDDD-DD-DDTDD:DD:DD",      "DDDD-DD-DDTDD:DD:DD.DDDZ", "DDDD-DD-DD DD:DD:DD+DD:DD", "DDDD-DD-DD DD:DD:DD-DDDD",
    "DDDD-DD-DD\tDD:DD:DD.D",   ("DDDD-DD-DD\xC2\xA0" "DD:DD:DD"), "DDDD-DD-DDTDD:DD:DD+DD:D", "DDDD-DD-DD",
    "DD:DD:DD",                 "DD:DD:DD.DDDDDD",          "HHHHHHHH-HHHH-HHHH-HHHH-HHHHHHHHHHHH",
    "D.D.D.D",                  "DDD.DDD.DDD.DDD",          "DDDD.D.D.D", "DDms", "D.DGB", "DDDs", "D.Dh", "DKB",
    "-D.D",                     "-DDDD",                    "D.", "HHHH::H", "H::", "::H", "HH:HH::HH:H", "Mon",
    "dEc",                      "MAY",
};

}  // namespace

std::string random_word(std::mt19937_64& rng) {
  std::string w;
  const int kind = static_cast<int>(rng() % 3);
  if (kind == 0) {
    w = from_shape(rng, pick(rng, kShapes));
  } else if (kind == 1) {
    static const std::size_t lengths[] = {7, 8, 9, 31, 32, 33, 39, 40, 41, 63, 64, 65};
    const std::size_t n = pick(rng, lengths);
    const bool digits_only = chance(rng, 0.2);
    const bool upper = chance(rng, 0.2);
    for (std::size_t i = 0; i < n; ++i) w += digits_only ? static_cast<char>('0' + rng() % 10) : random_hex(rng, upper);
  } else {
    const std::size_t n = 1 + rng() % 8;
    for (std::size_t i = 0; i < n; ++i) w += pick(rng, kPieces);
  }
  // A small mutation: drop a byte, or put in a piece.
  const int mutations = static_cast<int>(rng() % 3);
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
  static const std::string_view separators[] = {" ", " ", "  ", "\t", ",", "(", ")", ";", "[",
                                                "]", "{", "}", "\0"sv, "=", ":", ""};
  std::string line;
  const std::size_t n = rng() % 7;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) line += pick(rng, separators);
    line += random_word(rng);
  }
  return line;
}

std::vector<std::pair<std::string, std::string>> read_logs() {
  std::vector<std::pair<std::string, std::string>> logs;
  const std::filesystem::path dir = std::filesystem::path(MORVANE_DATA_DIR) / "logs";
  if (!std::filesystem::is_directory(dir)) return logs;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".log") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    logs.emplace_back(e.path().filename().string(), s.str());
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

std::vector<std::string_view> log_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (const Entry& e : EntryParser(ParseMode::Line).parse(text)) lines.push_back(e.line(0));
  return lines;
}

}  // namespace morvane::testing
