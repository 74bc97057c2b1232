// Line tokenizer: one line of log text as typed tokens.
//
// Words are cut at spaces, tabs, NUL characters and the punctuation
// characters ( ) , ; [ ] { }; each word is typed by PatternMatcher::classify.
// A timestamp (a date with time of day, or a time of day, as found by
// TIMESTAMP_PATTERN) is also cut out as a word of its own where nothing
// separates it from its neighbours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "words/classify.h"

namespace morvane {

// The timestamp-marking expression. Matches are found left to right without
// overlap; at one start the date-with-time alternative wins over the time
// alone. "\d" is any Unicode decimal digit, "\s" any White_Space character.
inline constexpr std::string_view TIMESTAMP_PATTERN =
    "\\d{4}-\\d{2}-\\d{2}[\\sT]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:?\\d{2})?|\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?";

// Token kinds in their fixed order. The first seven carry the word's text.
enum class TokenKind : std::uint8_t {
  Word,
  Number,
  Timestamp,
  Date,
  Identifier,
  Duration,
  IpAddress,
  Whitespace,
  Punctuation,
};

// One piece of a line. `text` views the tokenized line (which must outlive
// the token): the word for the text-carrying kinds, the one character for
// Punctuation, and empty for Whitespace (a space and a tab give equal tokens).
struct Token {
  TokenKind kind;
  std::string_view text;

  bool carries_text() const { return kind < TokenKind::Whitespace; }
  bool operator==(const Token& other) const { return kind == other.kind && text == other.text; }
};

struct Tokenizer {
  // Never fails; an empty line gives no tokens.
  static std::vector<Token> tokenize(std::string_view line);
  // The same, into `out` (cleared first), reusing its storage.
  static void tokenize_into(std::string_view line, std::vector<Token>& out);

  // The word as the token of its classified kind; Unclassified gives Word.
  static Token classify_word(std::string_view word);

  // The line with every TIMESTAMP_PATTERN match enclosed in NUL characters.
  static std::string preprocess_timestamps(std::string_view line);
};

namespace detail {
// Tokenizer::tokenize_into with plain scalar scans in place of the vector
// ones (where those are built), for the tests that compare the two.
void tokenize_into_portable(std::string_view line, std::vector<Token>& out);
}  // namespace detail

// The text-carrying tokens (all but Whitespace and Punctuation), in order:
// element N is slot N of the line.
std::vector<const Token*> value_tokens(const std::vector<Token>& tokens);

}  // namespace morvane
