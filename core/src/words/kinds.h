// The kinds of words and tokens: what the classifier makes of a word, the
// kinds of token the tokenizer cuts a line into, and the one from the other.
#pragma once

#include <cstdint>

namespace morvane {

// What the classifier makes of a word (words/classify.h lists its tests).
enum class PatternKind { Timestamp, Date, Number, Identifier, Duration, IpAddress, Unclassified };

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

// The token kind of a classified word: Unclassified gives Word.
inline constexpr TokenKind kind_of(PatternKind k) {
  switch (k) {
    case PatternKind::Timestamp: return TokenKind::Timestamp;
    case PatternKind::Date: return TokenKind::Date;
    case PatternKind::Number: return TokenKind::Number;
    case PatternKind::Identifier: return TokenKind::Identifier;
    case PatternKind::Duration: return TokenKind::Duration;
    case PatternKind::IpAddress: return TokenKind::IpAddress;
    case PatternKind::Unclassified: return TokenKind::Word;
  }
  return TokenKind::Word;
}

}  // namespace morvane
