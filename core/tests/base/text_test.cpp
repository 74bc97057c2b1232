#include "base/text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace morvane::text {
namespace {

TEST(Text, DecodeRejectsMalformedSequencesOneByteAtATime) {
  struct Case {
    std::string bytes;
    char32_t cp;
    std::size_t length;
  };
  const Case cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE6\x97\xA5", U'\u65E5', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xC0\x80", 0xFFFD, 1},          // overlong
      {"\xED\xA0\x80", 0xFFFD, 1},      // surrogate
      {"\xE6\x97", 0xFFFD, 1},          // truncated
      {"\x80", 0xFFFD, 1},              // stray continuation
      {"\xF4\x90\x80\x80", 0xFFFD, 1},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    const Decoded d = decode(c.bytes, 0);
    EXPECT_EQ(d.cp, c.cp) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
  }
}

TEST(Text, PropertiesAndCaseMapping) {
  EXPECT_TRUE(is_white_space(U'\u3000'));
  EXPECT_TRUE(is_white_space(U'\u0085'));
  EXPECT_FALSE(is_white_space(U'\u200B'));
  EXPECT_TRUE(is_decimal_digit(U'\u0663'));   // ARABIC-INDIC DIGIT THREE
  EXPECT_FALSE(is_decimal_digit(U'\u00B2'));  // superscript two is No, not Nd
  EXPECT_TRUE(is_grapheme_extend(U'\u0301'));
  EXPECT_EQ(to_upper("stra\xC3\x9F"
                     "e"),
            "STRASSE");
  EXPECT_EQ(to_lower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(to_upper("warn"), "WARN");
}

TEST(Text, DigitsAreUnicodeDecimalDigitsOfAnyWidth) {
  struct Case {
    std::string_view text;
    int count;
    bool taken;
    std::size_t end;  // where `i` stops when the digits are taken
  };
  const Case cases[] = {
      {"2024-", 4, true, 4},
      {"\xD9\xA2\xD9\xA0x", 2, true, 4},  // ARABIC-INDIC TWO, ZERO
      {"\xF0\x9D\x9F\x96"
       "7",
       2, true, 5},                // MATHEMATICAL BOLD EIGHT, then 7
      {"12", 3, false, 0},         // the text ends first
      {"1\xC2\xB2", 2, false, 0},  // superscript two is not Nd
      {"1\xD9", 2, false, 0},      // a cut-off sequence
      {"a1", 1, false, 0},
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    EXPECT_EQ(digits(c.text, i, c.count), c.taken) << c.text;
    if (c.taken) {
      EXPECT_EQ(i, c.end) << c.text;
    }
  }
  EXPECT_EQ(digit_at("x\xD9\xA3", 1), 2u);
  EXPECT_EQ(digit_at("x\xD9\xA3", 0), 0u);
  EXPECT_EQ(digit_at("7", 1), 0u);  // past the end
}

TEST(Text, TrimAndPrefixes) {
  const std::pair<std::string_view, std::string_view> trims[] = {
      {"\xE3\x80\x80 a b\t\n", "a b"},
      {" \t ", ""},
      {"", ""},
      {" a", "a"},
      {"a\xE3\x80\x80", "a"},  // ends in ideographic space
      {"\xE3\x80"
       "a",
       "\xE3\x80"
       "a"},             // a cut-off sequence, then ASCII
      {"\xC2\xA0", ""},  // no-break space alone
  };
  for (const auto& [text, trimmed] : trims) EXPECT_EQ(trim(text), trimmed) << text;
  EXPECT_EQ(char_count("h\xC3\xA9llo"), 5u);
  EXPECT_EQ(prefix_bytes("h\xC3\xA9llo", 2), "h");
  EXPECT_EQ(prefix_bytes("h\xC3\xA9llo", 3), "h\xC3\xA9");
  EXPECT_EQ(prefix_chars("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(prefix_chars("ab", 5), "ab");
}

}  // namespace
}  // namespace morvane::text
