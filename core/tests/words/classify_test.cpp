#include "words/classify.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/classify_oracle.h"
#include "testing/pattern_words.h"
#include "testing/shared_data.h"
#include "words/tokenizer.h"

namespace morvane {
namespace {

const char* name(PatternKind k) {
  switch (k) {
    case PatternKind::Timestamp: return "Timestamp";
    case PatternKind::Date: return "Date";
    case PatternKind::Number: return "Number";
    case PatternKind::Identifier: return "Identifier";
    case PatternKind::Duration: return "Duration";
    case PatternKind::IpAddress: return "IpAddress";
    case PatternKind::Unclassified: return "Unclassified";
  }
  return "?";
}

std::string escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

TEST(PatternMatcher, ClassifiesByTheFirstTestThatHolds) {
  struct Case {
    std::string word;
    PatternKind kind;
  };
  using K = PatternKind;
  const Case cases[] = {
      {"2024-01-15T10:30:00Z", K::Timestamp},
      {"2024-01-15T10:30:00.123+0530", K::Timestamp},
      {"2024-01-15T10:30:00+05:30", K::Timestamp},
      {"2024-01-15\xC2\xA0"
       "10:30:00",
       K::Timestamp},  // any White_Space between date and time
      {"2024-01-15T10:30:00+05:3", K::Unclassified},
      {"2024-01-15T10:30:00.", K::Unclassified},
      {"2024-01-15", K::Date},
      {"10:30:00.5", K::Timestamp},
      {"10:30:00Z", K::Unclassified},
      {"550e8400-e29b-41d4-a716-446655440000", K::Identifier},
      {"550E8400-E29B-41D4-A716-446655440000", K::Unclassified},
      {"d41d8cd98f00b204e9800998ecf8427e", K::Identifier},
      {"da39a3ee5e6b4b0d3255bfef95601890afd80709", K::Identifier},
      {std::string(64, 'e'), K::Identifier},
      {std::string(32, '7'), K::Identifier},  // before the number test
      {std::string(33, '7'), K::Number},
      {"250ms", K::Duration},
      {"1.5GB", K::Duration},
      {"3d", K::Duration},
      {"10s", K::Duration},
      {"5mb", K::Unclassified},
      {"192.168.1.1", K::IpAddress},
      {"999.999.999.999", K::IpAddress},
      {"1.2.3.4567", K::Unclassified},
      {"fe80::1", K::IpAddress},
      {"a::", K::IpAddress},
      {":::", K::IpAddress},
      {"::1", K::Unclassified},
      {"FE80::1", K::Unclassified},
      {"42", K::Number},
      {"-3.14", K::Number},
      {"+5", K::Unclassified},
      {"1e10", K::Unclassified},
      {"42.", K::Unclassified},
      {"-", K::Unclassified},
      {"12345678", K::Number},
      {"1234567a", K::Identifier},
      {"DEADBEEF", K::Identifier},
      {"cafebabe", K::Identifier},
      {"abcdefg", K::Unclassified},
      {"x1f2e3d4c", K::Unclassified},
      {"Mon", K::Timestamp},
      {"DEC", K::Timestamp},
      {"may", K::Timestamp},
      {"the", K::Unclassified},
      {"abc", K::Unclassified},
      {"123", K::Number},
      {"\xD9\xA2\xD9\xA0\xD9\xA2\xD9\xA4-\xD9\xA0\xD9\xA1-\xD9\xA1\xD9\xA5", K::Date},  // Arabic-Indic digits
      {"\xEF\xBC\x94\xEF\xBC\x92", K::Number},                                          // fullwidth 42
      {"\xC2\xB2", K::Unclassified},  // superscript two is no decimal digit
      {"", K::Unclassified},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(name(PatternMatcher::classify(c.word)), name(c.kind)) << escaped(c.word);
  }
}

void expect_same_as_oracle(std::string_view word) {
  ASSERT_STREQ(name(PatternMatcher::classify(word)), name(oracle::classify(word))) << escaped(word);
}

TEST(PatternMatcher, AgreesWithTheRegularExpressionsOnGeneratedWords) {
  std::mt19937_64 rng(20240115);
  for (int i = 0; i < 100000; ++i) expect_same_as_oracle(testing::random_word(rng));
}

// The dates and times are read 8 ASCII bytes at a time where a word has
// them, and character by character otherwise: every byte of the shapes
// changed in turn, and every shortened shape, read both ways.
TEST(PatternMatcher, AgreesWithTheRegularExpressionsOnEveryChangeOfTheTimeShapes) {
  const std::string shapes[] = {"2024-01-15T10:30:00.5+05:30", "2024-01-15 10:30:00Z", "2024-01-15", "10:30:00.25"};
  const std::string replacements[] = {"0", "9", ":", "-", "T", " ", ".", "a", "/", "\xD9\xA4", "\x80"};
  for (const std::string& shape : shapes) {
    for (std::size_t length = 1; length <= shape.size(); ++length) expect_same_as_oracle(shape.substr(0, length));
    for (std::size_t at = 0; at < shape.size(); ++at) {
      for (const std::string& replacement : replacements) {
        std::string word = shape;
        word.replace(at, 1, replacement);
        expect_same_as_oracle(word);
      }
    }
  }
}

// A word that starts with a lowercase hex digit is ruled out of every test
// but the names by its second byte: every second byte after each of them,
// in words whose other bytes could make a name, a hash, a UUID, an IPv6
// address or a run of hex digits.
TEST(PatternMatcher, AgreesWithTheRegularExpressionsOnEverySecondByteAfterALowercaseHexDigit) {
  const std::string rests[] = {
      "",   "c",  "g", "1", "ef01234", std::string(30, 'a'), std::string(38, '0'), "000000-0000-0000-0000-000000000000",
      ":1", "::1"};
  for (char first = 'a'; first <= 'f'; ++first) {
    for (int second = 0; second < 256; ++second) {
      for (const std::string& rest : rests) {
        std::string word{first, static_cast<char>(second)};
        expect_same_as_oracle(word + rest);
      }
    }
  }
}

// The names are found by a hash of their three bytes lowercased: every
// three letters of either case.
TEST(PatternMatcher, AgreesWithTheRegularExpressionsOnEveryThreeLetters) {
  std::string letters;
  for (char c = 'a'; c <= 'z'; ++c) letters += {c, static_cast<char>(c - 'a' + 'A')};
  for (const char a : letters) {
    for (const char b : letters) {
      for (const char c : letters) expect_same_as_oracle(std::string{a, b, c});
    }
  }
}

TEST(PatternMatcher, AgreesWithTheRegularExpressionsOnEveryWordOfTheLogs) {
  const auto logs = testing::read_logs();
  if (logs.empty()) GTEST_SKIP() << "no logs in " << MORVANE_DATA_DIR;
  for (const auto& [file, text] : logs) {
    SCOPED_TRACE(file);
    for (std::string_view line : testing::log_lines(text)) {
      // The words as the tokenizer cuts them, and as a plain blank split
      // cuts them (punctuation included).
      for (const Token& t : Tokenizer::tokenize(line)) {
        if (t.carries_text()) expect_same_as_oracle(t.text);
      }
      std::size_t start = 0;
      while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        if (end > start) expect_same_as_oracle(line.substr(start, end - start));
        start = end + 1;
      }
    }
  }
}

}  // namespace
}  // namespace morvane
