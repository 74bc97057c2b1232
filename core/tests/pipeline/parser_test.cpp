// The parser of the pipeline language, its messages and their positions.
#include "pipeline/parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace morvane::pipeline {
namespace {

// Position expected for parser errors found after the last token: the largest 64-bit value. Lexer
// errors at the end of the text report the text length instead.
constexpr std::uint64_t END = 18446744073709551615ull;

// One failing input, with the message and byte position parse_pipeline must report.
struct ErrorCase {
  std::string text;
  std::string message;
  std::uint64_t position;
};

// ASSERT_FALSE returns from this helper, so a case that parses is reported without reading
// r.error().
void expect_error(const ErrorCase& c) {
  auto r = parse_pipeline(c.text);
  ASSERT_FALSE(r.ok()) << c.text;
  EXPECT_EQ(r.error().message, c.message) << c.text;
  EXPECT_EQ(r.error().position, c.position) << c.text;
}

// Every message the lexer and parser produce, with its position.
TEST(PipelineParse, EveryMessageWithItsPosition) {
  // Positions are byte offsets of the offending token or character; in "foo | a = b" the '=' sits
  // at 8. Parser errors past the last token use END, while the two string errors at the end of the
  // text use 16, the text length. "foo" is no verb, yet the '=' is reported, because lexing fails
  // first.
  const std::vector<ErrorCase> cases = {
      {"", "empty pipeline expression", 0},
      {"foo | a = b", "unexpected '='; did you mean '=='?", 8},
      {"where(.a ! 1)", "unexpected '!'; did you mean '!='?", 9},
      {"top(18446744073709551616)", "invalid integer literal '18446744073709551616'", 4},
      {"where(.a == \"abc", "unterminated string literal", 16},
      {"where(.a == \"ab\\", "unexpected end of input in string literal", 16},
      {"\xc3\xa9", "unexpected character '\xc3\xa9'", 0},
      {"summarize summarize", "unexpected token Ident(\"summarize\") after pipeline end", 10},
      {"summarize |", "unexpected end of pipeline", END},
      {".", "standalone '.' is not a valid stage; did you mean '.field[]'?", 0},
      {".a[", "unexpected end of input inside '['", END},
      {".a[x]", "expected ']', '*', or integer in bracket, got Ident(\"x\")", 3},
      {"Summarize",
       "unknown verb 'Summarize' \u2014 valid verbs: del, where, group_by, label, top, summarize, similar, "
       "patterns, outliers, schemas, subtree",
       0},
      {"| summarize", "unexpected token Pipe; expected a path expression or verb", 0},
      {"similar(", "similar() requires a float threshold", END},
      {"similar(\"x\")", "similar() requires a float threshold, got StringLit(\"x\")", 8},
      {"top(", "top() requires an integer argument", END},
      {"top(1.5)", "top() requires an integer argument, got Float(1.5)", 4},
      {"where(.a", "expected operator after field path in where()", END},
      {"where(.a like 5)", "unknown where operator 'like'; expected ==, !=, contains, starts_with, or ends_with", 9},
      {"where(.a 5)", "expected operator (==, !=, contains, \u2026), got Integer(5)", 9},
      {"where(.a ==", "expected value in where()", END},
      {"where(.a == .b)", "expected string or number value in where(), got Dot", 12},
      {"group_by(slot[", "expected integer index in slot[N], got end of input", END},
      {"group_by(slot[x])", "expected integer index in slot[N], got Ident(\"x\")", 14},
      {"label(.", "expected field name after '.', got end of input", END},
      {"label(.5)", "expected field name after '.', got Integer(5)", 7},
      {"similar", "expected LParen, got end of input", END},
      {"del()", "expected Dot, got RParen", 4},
  };
  for (const auto& c : cases) expect_error(c);
}

// Only space, tab, newline, form feed and carriage return count as blanks. A later lexical error
// still wins over an earlier parse error, and a backslash before the closing quote leaves the
// string open. Negative numbers do not lex, "5." is an integer then a Dot, and a float in a
// message uses its debug form 1e-5. A lone invalid byte is reported as a three-byte substitute
// rather than as itself.
TEST(PipelineParse, ErrorEdgeCases) {
  const std::vector<ErrorCase> cases = {
      {"   \t\n\f\r", "empty pipeline expression", 0},
      // U+000B and non-ASCII spaces separate nothing.
      {"\v", "unexpected character '\v'", 0},
      {"summarize\xc2\xa0", "unexpected character '\xc2\xa0'", 9},
      {"summarize()", "unexpected token LParen after pipeline end", 9},
      {".a.", "unexpected token Dot after pipeline end", 2},
      {".a[*", "expected RBracket, got end of input", END},
      {".a[]x", "unexpected token Ident(\"x\") after pipeline end", 4},
      {"top(5.)", "expected RParen, got Dot", 5},
      {"top(0.00001)", "top() requires an integer argument, got Float(1e-5)", 4},
      {"top(-1)", "unexpected character '-'", 4},
      {"where(.a[0] == 1)", "expected operator (==, !=, contains, \u2026), got LBracket", 8},
      {"where(.a == 1", "expected RParen, got end of input", END},
      {"where(.a = 1)", "unexpected '='; did you mean '=='?", 9},
      {"where(.a == 1)=", "unexpected '='; did you mean '=='?", 14},
      {"group_by(slot)", "expected Dot, got Ident(\"slot\")", 9},
      {"group_by(.a.b)", "expected RParen, got Dot", 11},
      {"label(.a.b)", "expected RParen, got Dot", 8},
      {"label(slot[1])", "expected Dot, got Ident(\"slot\")", 6},
      {"del(.a) \xc3\xa9", "unexpected character '\xc3\xa9'", 8},
      {"del(.a,)", "expected Dot, got RParen", 7},
      // A lexical error later in the text wins over a parse error before it.
      {"Summarize \"open", "unterminated string literal", 15},
      {"where(.a == \"x\\\"", "unterminated string literal", 16},
      {"similar(1", "expected RParen, got end of input", END},
      {"\x80", "unexpected character '\xef\xbf\xbd'", 0},
  };
  for (const auto& c : cases) expect_error(c);
}

// A text and the exact stages it must parse into.
struct StageCase {
  std::string text;
  std::vector<Stage> stages;
};

// Blanks may fall between the tokens of a path. Indices drop leading zeros, also inside slot[02],
// which becomes "slot[2]". similar accepts an integer and stores it as a double. A backslash keeps
// the next character, so \n gives "n". A verb name after a dot is a plain field, as in del(.del).
TEST(PipelineParse, Stages) {
  // The largest 64-bit integer as a double, which similar() on that literal is expected to hold.
  const double max_u64 = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
  const std::vector<StageCase> cases = {
      {".items[] | del(.meta.raw) | where(.status == 500) | top(10)",
       {PathSelect{{Field{"items"}, Iterate{}}}, Del{{{"meta", "raw"}}}, Where{{"status"}, WhereOp::Eq, 500.0},
        Top{10}}},
      {". items [ ]", {PathSelect{{Field{"items"}, Iterate{}}}}},
      {".a[0][*].b[]", {PathSelect{{Field{"a"}, Index{0}, Iterate{}, Field{"b"}, Iterate{}}}}},
      {".a[007]", {PathSelect{{Field{"a"}, Index{7}}}}},
      {"top(18446744073709551615)", {Top{18446744073709551615ull}}},
      {"top(0)", {Top{0}}},
      {"summarize|patterns|outliers|schemas|subtree",
       {Algorithm{Algorithm::Kind::Summarize, 0}, Algorithm{Algorithm::Kind::Patterns, 0},
        Algorithm{Algorithm::Kind::Outliers, 0}, Algorithm{Algorithm::Kind::Schemas, 0},
        Algorithm{Algorithm::Kind::Subtree, 0}}},
      {"similar(1)", {Algorithm{Algorithm::Kind::Similar, 1.0}}},
      {"similar(0.3)", {Algorithm{Algorithm::Kind::Similar, 0.3}}},
      {"similar(18446744073709551615)", {Algorithm{Algorithm::Kind::Similar, max_u64}}},
      {"where(.a contains 5)", {Where{{"a"}, WhereOp::Contains, 5.0}}},
      {"where(.a.b != \"x\")", {Where{{"a", "b"}, WhereOp::Ne, std::string("x")}}},
      {"where(.a starts_with 1.25)", {Where{{"a"}, WhereOp::StartsWith, 1.25}}},
      {"where(.a ends_with \"\")", {Where{{"a"}, WhereOp::EndsWith, std::string()}}},
      // A backslash takes the next character literally: no escape sequences.
      {"where(.a == \"x\\\"y\\n\\\\\")", {Where{{"a"}, WhereOp::Eq, std::string("x\"yn\\")}}},
      {"where(.a == \"line\nbreak \xc3\xa9\")", {Where{{"a"}, WhereOp::Eq, std::string("line\nbreak \xc3\xa9")}}},
      {"del(.a.b, .c)", {Del{{{"a", "b"}, {"c"}}}}},
      {"del(.del)", {Del{{{"del"}}}}},
      {"group_by(.host)", {GroupBy{"host"}}},
      {"group_by(.slot)", {GroupBy{"slot"}}},
      {"group_by(slot[02])", {GroupBy{"slot[2]"}}},
      {"label(.name)", {Label{"name"}}},
      {"top(3) | top(5)", {Top{3}, Top{5}}},
  };
  for (const auto& c : cases) {
    auto r = parse_pipeline(c.text);
    // gtest evaluates the streamed message only when the assertion fails, so r.error() is read
    // only for a failed parse.
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    EXPECT_EQ(r.value(), c.stages) << c.text;
  }
}

// Tokenizes the text and builds a Parser at token 0. A lexing failure gives an empty token list
// after a non-fatal failure.
Parser parser_over(const std::string& text) {
  Tokenizer t{text, 0};
  auto tokens = t.tokenize();
  EXPECT_TRUE(tokens.ok()) << text;
  return Parser{tokens.ok() ? std::move(tokens).value() : Tokens{}, 0};
}

TEST(PipelineParser, OperationsAdvanceOverWhatTheyConsume) {
  using K = Token::Kind;
  Parser p = parser_over(") x");
  auto failed = p.expect(Token::punct(K::LParen));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), (ParseError{"expected LParen, got RParen", 0}));
  EXPECT_EQ(p.pos, 1u);  // consumed even though it failed

  p = parser_over(".a . b.[");
  // The blank between Dot and b does not stop the path, as the expected pair shows.
  auto path = p.parse_del_path_expr();
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path.value(), (KeyPath{"a", "b"}));
  EXPECT_EQ(p.pos, 4u);  // a Dot without a name after it is left unread

  p = parser_over(".a.b");
  // Reads one dot and name only, leaving the second Dot at index 2 for the caller.
  auto key = p.parse_field_expr();
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(key.value(), "a");
  EXPECT_EQ(p.pos, 2u);
}

// ---- Generated inputs -----------------------------------------------------------

// The message templates, split at their placeholders.
const std::vector<std::vector<std::string>>& message_templates() {
  // Each entry lists the fixed text around its placeholders, and a single piece must match
  // exactly. The last two cover the general "expected X, got Y" messages such as those of
  // Parser::expect. "unexpected token " opens two entries that differ in their endings.
  static const std::vector<std::vector<std::string>> templates = {
      {"empty pipeline expression"},
      {"unexpected '='; did you mean '=='?"},
      {"unexpected '!'; did you mean '!='?"},
      {"invalid integer literal '", "'"},
      {"unterminated string literal"},
      {"unexpected end of input in string literal"},
      {"unexpected character '", "'"},
      {"unexpected token ", " after pipeline end"},
      {"unexpected end of pipeline"},
      {"standalone '.' is not a valid stage; did you mean '.field[]'?"},
      {"unexpected end of input inside '['"},
      {"expected ']', '*', or integer in bracket, got ", ""},
      {"unknown verb '",
       "' \u2014 valid verbs: del, where, group_by, label, top, summarize, similar, patterns, outliers, schemas, "
       "subtree"},
      {"unexpected token ", "; expected a path expression or verb"},
      {"similar() requires a float threshold"},
      {"similar() requires a float threshold, got ", ""},
      {"top() requires an integer argument"},
      {"top() requires an integer argument, got ", ""},
      {"expected operator after field path in where()"},
      {"unknown where operator '", "'; expected ==, !=, contains, starts_with, or ends_with"},
      {"expected operator (==, !=, contains, \u2026), got ", ""},
      {"expected value in where()"},
      {"expected string or number value in where(), got ", ""},
      {"expected integer index in slot[N], got end of input"},
      {"expected integer index in slot[N], got ", ""},
      {"expected field name after '.', got end of input"},
      {"expected field name after '.', got ", ""},
      {"expected ", ", got end of input"},
      {"expected ", ", got ", ""},
  };
  return templates;
}

// A placeholder stands for at least one character.
bool matches_template(const std::string& message, const std::vector<std::string>& parts) {
  // Otherwise the message must start with the first piece, contain each middle piece in order, and
  // end with the last, leaving at least one character for each placeholder. For {"invalid integer
  // literal '", "'"}, "invalid integer literal '5'" has 27 bytes, at is 25, and 27 >= 25 + 1 + 1
  // holds. With nothing between the quotes, the 26 bytes fail.
  if (parts.size() == 1) return message == parts[0];
  if (!message.starts_with(parts.front())) return false;
  std::size_t at = parts.front().size();
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    // Searching from at + 1 keeps the placeholder before this piece non-empty; find takes the
    // earliest occurrence.
    std::size_t found = message.find(parts[i], at + 1);
    if (found == std::string::npos) return false;
    at = found + parts[i].size();
  }
  return message.size() >= at + 1 + parts.back().size() && message.ends_with(parts.back());
}

// A successful parse must give at least one stage. A failure must carry a listed message and a
// position inside the text, at its end, or END.
void check_outcome(const std::string& text) {
  auto r = parse_pipeline(text);
  if (r.ok()) {
    EXPECT_FALSE(r.value().empty());
    return;
  }
  const ParseError& e = r.error();
  bool listed = false;
  for (const auto& t : message_templates()) listed = listed || matches_template(e.message, t);
  EXPECT_TRUE(listed) << "unlisted message '" << e.message << "' for " << debug_quoted(text);
  EXPECT_TRUE(e.position <= text.size() || e.position == END)
      << "position " << e.position << " outside " << debug_quoted(text);
}

TEST(PipelineGenerated, RandomBytesParseOrFailWithAListedMessage) {
  // A fixed seed gives the same inputs on every run. Lengths run from 0 to 23, so the empty text
  // is included.
  std::mt19937_64 rng(7);
  // Bias towards the characters the lexer treats specially.
  const std::string special = ".()[],|*=!\"\\ _a1é\t";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = rng() % 24;
    for (std::size_t i = 0; i < length; ++i) {
      if (rng() % 2) {
        text += special[rng() % special.size()];
      } else {
        // Any byte value, NUL included.
        text += static_cast<char>(rng() % 256);
      }
    }
    check_outcome(text);
  }
}

TEST(PipelineGenerated, RandomTokenSoupsParseOrFailWithAListedMessage) {
  // Joins 0 to 15 pieces, both valid tokens and broken ones, and adds a space after about one in
  // three. Adjacent pieces can therefore merge into new tokens.
  std::mt19937_64 rng(11);
  const std::vector<std::string> pieces = {
      ".",        "(",        ")",           "[",         "]",        ",",        "|",        "*",
      "==",       "!=",       "=",           "!",         "a",        "slot",     "del",      "where",
      "group_by", "label",    "top",         "summarize", "similar",  "patterns", "outliers", "schemas",
      "subtree",  "contains", "starts_with", "ends_with", "5",        "0.5",      "007",      "99999999999999999999",
      "\"s\"",    "\"",       "\\",          " ",         "\xc3\xa9", "-",        "Summarize"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = rng() % 16;
    for (std::size_t i = 0; i < length; ++i) {
      text += pieces[rng() % pieces.size()];
      if (rng() % 3 == 0) text += ' ';
    }
    check_outcome(text);
  }
}

TEST(PipelineGenerated, GeneratedValidPipelinesRoundTripTheirStages) {
  // Well-formed stages joined at random parse into exactly those stages.
  std::mt19937_64 rng(3);
  // Each source is one whole stage, and the "|" inside the string literal must not split it.
  const std::vector<std::pair<std::string, Stage>> stages = {
      {".a.b[]", PathSelect{{Field{"a"}, Field{"b"}, Iterate{}}}},
      {"del(.x, .y.z)", Del{{{"x"}, {"y", "z"}}}},
      {"where(.s ends_with \"|\")", Where{{"s"}, WhereOp::EndsWith, std::string("|")}},
      {"group_by(slot[3])", GroupBy{"slot[3]"}},
      {"label(.n)", Label{"n"}},
      {"top(2)", Top{2}},
      {"similar(0.25)", Algorithm{Algorithm::Kind::Similar, 0.25}},
  };
  for (int round = 0; round < 500; ++round) {
    std::string text;
    std::vector<Stage> expected;
    const std::size_t count = 1 + rng() % 6;
    for (std::size_t i = 0; i < count; ++i) {
      const auto& [source, stage] = stages[rng() % stages.size()];
      // Separators are picked at random between a bare "|" and one preceded by a space and a
      // newline. Each text joins 1 to 6 stages.
      if (i > 0) text += rng() % 2 ? "|" : " \n| ";
      text += source;
      expected.push_back(stage);
    }
    auto r = parse_pipeline(text);
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(r.value(), expected) << text;
  }
}

}  // namespace
}  // namespace morvane::pipeline
