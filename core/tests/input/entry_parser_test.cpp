/*
 * These tests cover EntryParser, which splits text into entries, each carrying the line number of
 * its first line and its lines, with "\r" removed only right before "\n". In line mode every line
 * is its own entry and any pattern is ignored. In block mode, lines that begin with a timestamp,
 * or that match a pattern set with with_entry_pattern, open entries that take in the following
 * lines; the cases show when block mode gives one entry per line instead. Entries are flattened to
 * Shape values for comparison, and randomized texts, real logs and a 100 MiB line check that every
 * line comes out once and in order. has_timestamp_prefix is checked against an explicit Unicode
 * regex.
 */
#include "input/entry_parser.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>
#include <string>
#include <vector>

#include "base/unicode_regex.h"
#include "testing/shared_data.h"

namespace morvane {
namespace {

// An entry as its first line number and its lines.
struct Shape {
  // The first line number counts from 1.
  std::uint64_t first;
  std::vector<std::string> lines;
  bool operator==(const Shape&) const = default;
};

// Lets gtest print a Shape in failure messages as first:["line",…].
std::ostream& operator<<(std::ostream& os, const Shape& s) {
  os << s.first << ":[";
  for (const std::string& l : s.lines) os << '"' << l << "\",";
  return os << "]";
}

// Reads each entry only through first_line_number, line_count and line(i), so these accessors are
// what the tests compare.
std::vector<Shape> shapes(const std::vector<Entry>& entries) {
  std::vector<Shape> out;
  for (const Entry& e : entries) {
    Shape s{e.first_line_number(), {}};
    for (std::size_t i = 0; i < e.line_count(); ++i) s.lines.emplace_back(e.line(i));
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<Shape> one_per_line(std::vector<std::string> lines) {
  std::vector<Shape> out;
  // Line i gets number i + 1: {"a","b"} becomes {1:["a"]}, {2:["b"]}.
  for (std::size_t i = 0; i < lines.size(); ++i) out.push_back({i + 1, {lines[i]}});
  return out;
}

EntryParser with_pattern(std::string_view pattern) {
  // The mode is fixed to Block, because a pattern has no effect in Line mode.
  Result<EntryParser> parser = EntryParser(ParseMode::Block).with_entry_pattern(pattern);
  EXPECT_TRUE(parser) << pattern << ": " << (parser ? "" : parser.error());
  return std::move(parser).value();
}

TEST(EntryParser, LineModeSplitsAtLineFeeds) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A final "\n" opens no empty last line, but "\n\n" leaves one empty line before it. A lone "\r"
  // does not break a line, and a NUL byte stays inside the line.
  const Case cases[] = {
      {"", {}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"a\rb", {"a\rb"}},
      {"x\r", {"x\r"}},
      {"x\r\r\n", {"x\r"}},  // only the "\r" right before "\n" goes
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    const std::vector<Shape> expected = one_per_line(c.lines);
    EXPECT_EQ(shapes(EntryParser(ParseMode::Line).parse(c.text)), expected) << c.text;
    // A pattern has no effect in line mode.
    Result<EntryParser> patterned = EntryParser(ParseMode::Line).with_entry_pattern("a");
    ASSERT_TRUE(patterned);
    EXPECT_EQ(patterned.value().mode, ParseMode::Line);
    EXPECT_EQ(shapes(patterned.value().parse(c.text)), expected) << c.text;
  }
}

// The line split scans 64-byte blocks for their line feeds; texts of every
// length around the block size, dense in "\n" and "\r", against a plain split.
TEST(EntryParser, LineModeAgreesWithPlainSplitAcrossBlocks) {
  // A fixed seed keeps each failing size reproducible.
  std::mt19937 rng(7);
  // "\n" and "\r" appear twice each, so breaks and "\r\n" pairs are frequent. The two-byte
  // sequence adds non-ASCII bytes.
  const std::string alphabet = "\n\n\r\ra\xc3\xa9";
  // Sizes 0 to 299 cross the 64-byte block edges at 64, 128, 192 and 256.
  for (std::size_t size = 0; size < 300; ++size) {
    for (int round = 0; round < 8; ++round) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
      std::vector<std::string> lines;
      for (std::size_t start = 0; start < text.size();) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
          lines.push_back(text.substr(start));
          break;
        }
        // One "\r" is dropped only when it sits right before the "\n" and inside the line. A text
        // ending in "\n" stops the loop with no extra empty line.
        lines.push_back(text.substr(start, nl > start && text[nl - 1] == '\r' ? nl - 1 - start : nl - start));
        start = nl + 1;
      }
      ASSERT_EQ(shapes(EntryParser(ParseMode::Line).parse(text)), one_per_line(lines)) << size;
    }
  }
}

TEST(EntryParser, BlockModeStartsEntriesAtTimestamps) {
  struct Case {
    std::string text;
    std::vector<Shape> entries;
  };
  // The header before the first timestamp forms its own entry. "  detail" joins the timestamped
  // entry, and a bracketed timestamp starts the next one.
  const Case cases[] = {
      {"", {}},
      {"header\n2024-01-01 10:00:00 start\n  detail\n[2024-01-01 10:00:01] next\n",
       {{1, {"header"}}, {2, {"2024-01-01 10:00:00 start", "  detail"}}, {4, {"[2024-01-01 10:00:01] next"}}}},
      {"a\nb\nc", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}},  // no timestamps: one entry per line
      {"2024-01-01 10:00:00 a\nb\nc", {{1, {"2024-01-01 10:00:00 a", "b", "c"}}}},
      {"x\ny\n2024-01-01 10:00:00 a\r\n\r\nb\r\n", {{1, {"x", "y"}}, {3, {"2024-01-01 10:00:00 a", "", "b"}}}},
      {"(2024/01/01T10:00:00\n2024-01-02 10:00:00\n", {{1, {"(2024/01/01T10:00:00"}}, {2, {"2024-01-02 10:00:00"}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shapes(EntryParser(ParseMode::Block).parse(c.text)), c.entries) << c.text;
  }
}

TEST(EntryParser, BlockModeWithPattern) {
  struct Case {
    std::string pattern;
    std::string text;
    std::vector<Shape> entries;
  };
  // An empty pattern matches every line, so each line starts an entry. "^" and "$" anchor at each
  // line, not at the whole text. In the last case the second line, which begins with a non-ASCII
  // digit, counts as a start under \d.
  const Case cases[] = {
      {"ERROR", "x\nERROR a\ny\nERROR b", {{1, {"x"}}, {2, {"ERROR a", "y"}}, {4, {"ERROR b"}}}},
      {"ERROR", "a\nb\nc", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}},              // matches no line
      {"ERROR", "ERROR a\nb\nc", {{1, {"ERROR a"}}, {2, {"b"}}, {3, {"c"}}}},  // only the first
      {"", "a\nb\n\nc", {{1, {"a"}}, {2, {"b"}}, {3, {""}}, {4, {"c"}}}},
      {"^b", "a\nab\nb1\nb2", {{1, {"a", "ab"}}, {3, {"b1"}}, {4, {"b2"}}}},  // "^" anchors at line start
      {"b$", "b\nab\nba\n", {{1, {"b"}}, {2, {"ab", "ba"}}}},
      {"^$", "a\n\nb\n\n", {{1, {"a"}}, {2, {"", "b"}}, {4, {""}}}},
      // A pattern replaces any timestamp rule: the timestamped line is no start here.
      {"^>", "> a\n2024-01-01 10:00:00 x\n> b", {{1, {"> a", "2024-01-01 10:00:00 x"}}, {3, {"> b"}}}},
      {R"(^\d+:)", "1: a\n\xD9\xA3: b\nc\n", {{1, {"1: a"}}, {2, {"\xD9\xA3: b", "c"}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shapes(with_pattern(c.pattern).parse(c.text)), c.entries) << c.pattern << " / " << c.text;
  }
  // A later pattern replaces the earlier one and keeps the mode.
  Result<EntryParser> twice = with_pattern("x").with_entry_pattern("ERROR");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice.value().mode, ParseMode::Block);
  EXPECT_EQ(twice.value().parse("x\nERROR a\nx").size(), 2u);
}

TEST(EntryParser, InvalidPatternMessage) {
  struct Case {
    std::string pattern, message;
  };
  // Messages have the form "Invalid entry pattern '<pattern>': <regex error>: <offending part>".
  const Case cases[] = {
      {"(", "Invalid entry pattern '(': missing ): ("},
      // The error names the pattern as written, not its expanded classes.
      {R"(\d(\w)", R"(Invalid entry pattern '\d(\w': missing ): \d(\w)"},
      {R"([a-\d])", R"(Invalid entry pattern '[a-\d]': invalid escape sequence: \d)"},
      {R"((a)\1)", R"(Invalid entry pattern '(a)\1': invalid escape sequence: \1)"},
  };
  for (const Case& c : cases) {
    Result<EntryParser> parser = EntryParser(ParseMode::Block).with_entry_pattern(c.pattern);
    ASSERT_FALSE(parser) << c.pattern;
    EXPECT_EQ(parser.error(), c.message);
  }
}

TEST(EntryParser, EveryLineOfRealLogsLandsOnceInOrder) {
  const auto logs = testing::read_logs();
  // The test is skipped rather than failed when the data directory holds no logs.
  if (logs.empty()) GTEST_SKIP() << "no logs in " << MORVANE_DATA_DIR;
  // The parsers cover both modes, a pattern that matches most lines, and a case-insensitive
  // pattern.
  const std::vector<EntryParser> parsers = {EntryParser(ParseMode::Line), EntryParser(ParseMode::Block),
                                            with_pattern(R"(^\S+\s)"), with_pattern("(?i)error")};
  for (const auto& [file, text] : logs) {
    // The lines as they should come out: "\r\n" ends read as "\n", and a
    // final line end opens no further line.
    std::string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) expected.push_back(text[i]);
    }
    if (expected.ends_with('\n')) expected.pop_back();
    for (const EntryParser& parser : parsers) {
      const std::vector<Entry> entries = parser.parse(text);
      std::string joined;
      std::uint64_t next = 1;
      for (const Entry& e : entries) {
        EXPECT_EQ(e.first_line_number(), next) << file;
        next += e.line_count();
        if (!joined.empty() || e.first_line_number() > 1) joined.push_back('\n');
        e.append_content(joined);
      }
      EXPECT_TRUE(joined == expected) << file;
      if (parser.mode == ParseMode::Line) {
        // In line mode, each entry is one line, so the entry count equals the number of lines.
        EXPECT_EQ(entries.size(), next - 1);
      }
    }
  }
  // The data directory is expected to hold 16 log files.
  EXPECT_EQ(logs.size(), 16u);
}

TEST(EntryParser, HundredMegabyteLine) {
  std::string text = "x\n";
  text.append(100u << 20, 'a');
  // The "\r\n" ends the long line with its "\r" dropped, which leaves three lines: "x", the long
  // line, and "ERROR".
  text.append("\r\nERROR\n");
  const std::size_t long_line = (100u << 20);
  // The pattern search runs through the whole long line.
  for (const EntryParser& parser :
       {EntryParser(ParseMode::Line), EntryParser(ParseMode::Block), with_pattern("a$|ERROR")}) {
    const std::vector<Entry> entries = parser.parse(text);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].line(0).size(), long_line);
    EXPECT_EQ(entries[2].line(0), "ERROR");
  }
  // Without a start after the long line, block mode falls back to lines.
  EXPECT_EQ(with_pattern("ERROR").parse(std::string_view(text).substr(0, text.size() - 7)).size(), 2u);
}

// ---- Timestamp prefix -----------------------------------------------------

TEST(TimestampPrefix, Examples) {
  struct Case {
    std::string line;
    bool expected;
  };
  // The accepted shape, written out in the next test's regex, is an optional "[" or "(", then 4
  // digits, "-" or "/", 2 digits, "-" or "/", 2 digits, exactly one white-space character or
  // uppercase T, then hh:mm:ss in digits.
  const Case cases[] = {
      {"2024-01-01 10:00:00", true},
      {"2024-01-01\t10:00:00 x", true},
      {"(2024/01/01T10:00:00", true},
      {"[2024-01/02 10:00:00]", true},  // separators chosen independently
      {"2024-01-01\xE3\x80\x80"
       "10:00:00",
       true},                                                     // U+3000 is White_Space
      {"\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4-01-01 10:00:00", true},  // Arabic-Indic digits
      {" 2024-01-01 10:00:00", false},
      {"2024-01-01 10:00", false},
      {"2024-01-01  10:00:00", false},  // exactly one separator
      {"[(2024-01-01 10:00:00", false},
      {"2024-01-01t10:00:00", false},
      {"2024-1-01 10:00:00", false},
      {"2024-01-01\xE2\x80\x8B"
       "10:00:00",
       false},  // U+200B is not White_Space
      {"2024-01-01 10:00:0\xFF", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_timestamp_prefix(c.line), c.expected) << c.line;
}

// Lines near a timestamp prefix: each slot of the prefix is usually right and
// sometimes replaced by a near miss.
std::string near_timestamp(std::mt19937& rng) {
  // These alternatives include multi-byte non-ASCII digits, and the near misses include an empty
  // slot and invalid UTF-8.
  const std::vector<std::string> digits = {"0", "5", "9", "\xD9\xA3", "\xEF\xBC\x91", "\xE0\xA5\xA9"};
  const std::vector<std::string> not_digits = {"a", "\xC2\xB2", "\xFF", "\xD9", "", " ", "-"};
  // "T" is listed with the spaces because it is an accepted date–time separator.
  const std::vector<std::string> spaces = {" ",        "\t",           "\n",           "\x0B", "\xC2\x85",
                                           "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\xA8", "T"};
  const std::vector<std::string> not_spaces = {"t", "\xE2\x80\x8B", "_", "", "  "};
  std::uniform_int_distribution<int> percent(0, 99);
  // Each slot takes a good choice 97% of the time. With 19 slots, about 0.97^19 ≈ 56% of lines
  // have every slot right.
  const auto pick = [&](const std::vector<std::string>& good, const std::vector<std::string>& bad) {
    const std::vector<std::string>& from = percent(rng) < 97 ? good : bad;
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  // Near misses for a separator are dropping it or replacing it with ".", "x" or ":".
  const auto literal = [&](std::vector<std::string> good) { return pick(good, {"", ".", "x", ":"}); };
  std::string line;
  // A "[" appears 20% of the time, a "(" 10%, and a leading space, which always fails, 3%.
  const int open = percent(rng);
  if (open < 20)
    line += "[";
  else if (open < 30)
    line += "(";
  else if (open < 33)
    line += " ";
  for (int i = 0; i < 4; ++i) line += pick(digits, not_digits);
  line += literal({"-", "/"});
  for (int i = 0; i < 2; ++i) line += pick(digits, not_digits);
  line += literal({"-", "/"});
  for (int i = 0; i < 2; ++i) line += pick(digits, not_digits);
  line += pick(spaces, not_spaces);
  for (int part = 0; part < 3; ++part) {
    if (part > 0) line += literal({":"});
    for (int i = 0; i < 2; ++i) line += pick(digits, not_digits);
  }
  if (percent(rng) < 50) line += " rest";
  return line;
}

TEST(TimestampPrefix, AgreesWithCompiledPattern) {
  // The pattern with explicit Unicode classes, independent of the rewriting
  // of user patterns; and the pattern text through that rewriting.
  const RE2 explicit_classes(
      R"(^[\[\(]?\p{Nd}{4}[-/]\p{Nd}{2}[-/]\p{Nd}{2})"
      R"([T\x{9}-\x{D}\x{20}\x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}])"
      R"(\p{Nd}{2}:\p{Nd}{2}:\p{Nd}{2})",
      regex::options());
  ASSERT_TRUE(explicit_classes.ok()) << explicit_classes.error();
  // TIMESTAMP_RE goes through the same rewriting that user patterns get, and it must match exactly
  // as the explicit regex does.
  Result<std::shared_ptr<const RE2>> rewritten = regex::compile(TIMESTAMP_RE);
  ASSERT_TRUE(rewritten) << rewritten.error();

  std::mt19937 rng(20240101);
  int matched = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = near_timestamp(rng);
    const bool expected = RE2::PartialMatch(line, explicit_classes);
    // has_timestamp_prefix and the rewritten pattern must each agree with the explicit regex on
    // every line.
    ASSERT_EQ(has_timestamp_prefix(line), expected) << line;
    ASSERT_EQ(RE2::PartialMatch(line, *rewritten.value()), expected) << line;
    matched += expected;
  }
  // Both outcomes are well represented.
  EXPECT_GT(matched, 2000);
  EXPECT_LT(matched, 18000);
}

}  // namespace
}  // namespace morvane
