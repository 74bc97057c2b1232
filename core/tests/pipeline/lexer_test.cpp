// The lexer of the pipeline language and the debug rendering of its tokens.
#include "pipeline/lexer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/text.h"

namespace morvane::pipeline {
namespace {

// A float takes one dot followed by digits, so "1.2.3" splits after 1.2, and "5." is an integer
// then a Dot. Leading zeros are dropped, even thirty of them before the largest 64-bit value. A
// digit run ends where letters start, and operators need no spaces between them. A float too large
// becomes infinity, and one too small becomes 0.
TEST(PipelineLexer, NumbersAndIdentifiers) {
  struct Case {
    std::string text;
    std::vector<Token> tokens;
  };
  using K = Token::Kind;
  const std::vector<Case> cases = {
      {"1.2.3", {Token::float_lit(1.2), Token::punct(K::Dot), Token::integer_lit(3)}},
      {"5.", {Token::integer_lit(5), Token::punct(K::Dot)}},
      {"5.x", {Token::integer_lit(5), Token::punct(K::Dot), Token::ident("x")}},
      {"007", {Token::integer_lit(7)}},
      {std::string(30, '0') + "18446744073709551615", {Token::integer_lit(18446744073709551615ull)}},
      {"_a9b c", {Token::ident("_a9b"), Token::ident("c")}},
      {"9a", {Token::integer_lit(9), Token::ident("a")}},
      {"==!=*,|",
       {Token::punct(K::Eq), Token::punct(K::Ne), Token::punct(K::Star), Token::punct(K::Comma),
        Token::punct(K::Pipe)}},
      {"1" + std::string(400, '0') + ".5", {Token::float_lit(std::numeric_limits<double>::infinity())}},
      {"0." + std::string(400, '0') + "1", {Token::float_lit(0.0)}},
  };
  for (const auto& c : cases) {
    Tokenizer t{c.text, 0};
    auto r = t.tokenize();
    ASSERT_TRUE(r.ok()) << c.text;
    std::vector<Token> got;
    // tokenize yields each token with its start; only the tokens are compared here.
    for (const auto& [token, start] : r.value()) got.push_back(token);
    EXPECT_EQ(got, c.tokens) << c.text;
  }
}

// text::is_identifier is checked against the lexer itself, so a change to either shows up here.
// Verb names such as del still lex as one Ident. A leading digit, a non-ASCII letter, whitespace,
// punctuation or the empty key do not.
TEST(PipelineLexer, IdentifierIsWhatLexesAsOneIdent) {
  // A key can be written in a path exactly when the lexer reads it back as
  // one Ident holding the whole key.
  const struct {
    std::string key;
    bool identifier;
  } cases[] = {
      {"user_agent", true}, {"_a9", true},         {"Z", true},          {"del", true},
      {"slot", true},       {"user-agent", false}, {"a.b", false},       {"a b", false},
      {"x\t", false},       {"9a", false},         {"caf\u00E9", false}, {"\u00E9t\u00E9", false},
      {"a[*]", false},      {"$[*]", false},       {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::is_identifier(c.key), c.identifier) << c.key;
    Tokenizer t{c.key, 0};
    const auto r = t.tokenize();
    const bool one_ident = r.ok() && r.value().size() == 1 && r.value()[0].first == Token::ident(c.key);
    EXPECT_EQ(one_ident, c.identifier) << c.key;
  }
}

// Multi-byte sequences of two, three and four bytes move pos by their full length, a lone invalid
// byte moves it by one, and on empty text pos stays at 0.
TEST(PipelineLexer, AdvanceCharMovesByWholeCharacters) {
  const struct {
    std::string text;
    std::size_t after;
  } cases[] = {{"a", 1}, {"\xc3\xa9", 2}, {"\xe2\x82\xac", 3}, {"\xf0\x9f\x98\x80", 4}, {"\xff", 1}, {"", 0}};
  for (const auto& c : cases) {
    Tokenizer t{c.text, 0};
    t.advance_char();
    EXPECT_EQ(t.pos, c.after) << c.text;
    t.advance_char();
    // A second step taken at the end must not move pos past the text.
    EXPECT_LE(t.pos, c.text.size());
  }
}

TEST(PipelineDebug, Tokens) {
  using K = Token::Kind;
  const struct {
    Token token;
    std::string rendering;
  } cases[] = {
      {Token::punct(K::RParen), "RParen"},
      {Token::punct(K::Ne), "Ne"},
      {Token::ident("host"), "Ident(\"host\")"},
      {Token::string_lit("a b"), "StringLit(\"a b\")"},
      {Token::integer_lit(18446744073709551615ull), "Integer(18446744073709551615)"},
      {Token::float_lit(0.5), "Float(0.5)"},
  };
  for (const auto& c : cases) EXPECT_EQ(debug(c.token), c.rendering);
}

TEST(PipelineDebug, QuotedStrings) {
  const struct {
    std::string text;
    std::string rendering;
  } cases[] = {
      {std::string("\0\t\r\n\\\"'", 7), R"("\0\t\r\n\\\"'")"},
      {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\""},
      {"e\xcc\x81", R"("e\u{301}")"},                         // Grapheme_Extend
      {"\x1b\x7f", R"("\u{1b}\u{7f}")"},                      // Cc
      {"\xe2\x80\x8b", R"("\u{200b}")"},                      // Cf
      {"\xc2\xa0", R"("\u{a0}")"},                            // Zs other than the space
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u{2028}\u{2029}")"},  // Zl, Zp
      {"\xee\x80\x80", R"("\u{e000}")"},                      // Co
      {"\xcd\xb8", R"("\u{378}")"},                           // Cn
      {"\xe2\x80\x8d", R"("\u{200d}")"},                      // Grapheme_Extend and Cf
  };
  for (const auto& c : cases) EXPECT_EQ(debug_quoted(c.text), c.rendering) << c.text;
}

}  // namespace
}  // namespace morvane::pipeline
