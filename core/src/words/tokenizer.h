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

#include "words/kinds.h"

namespace morvane {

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

// The text-carrying tokens (all but Whitespace and Punctuation), in order:
// element N is slot N of the line.
std::vector<const Token*> value_tokens(const std::vector<Token>& tokens);

}  // namespace morvane
