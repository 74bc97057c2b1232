// The lexer of the pipeline language: the whole text as tokens, and the
// debug rendering of a token that error messages show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline/stages.h"

namespace morvane::pipeline {

struct Token {
  enum class Kind {
    Dot,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Comma,
    Pipe,
    Star,
    Eq,
    Ne,
    Ident,
    Integer,
    Float,
    StringLit
  };

  Kind kind = Kind::Dot;
  std::string text;           // Ident, StringLit
  std::uint64_t integer = 0;  // Integer
  double number = 0.0;        // Float

  static Token punct(Kind kind) { return Token{kind, {}, 0, 0.0}; }
  static Token ident(std::string name) { return Token{Kind::Ident, std::move(name), 0, 0.0}; }
  static Token string_lit(std::string content) { return Token{Kind::StringLit, std::move(content), 0, 0.0}; }
  static Token integer_lit(std::uint64_t n) { return Token{Kind::Integer, {}, n, 0.0}; }
  static Token float_lit(double x) { return Token{Kind::Float, {}, 0, x}; }

  // Equal variants, and equal payloads for the variants that carry one.
  bool operator==(const Token& other) const;
};

// Debug renderings, as error messages show them: Ident("host"), RParen,
// Float(1e-5), and the quoted string form "a\tb".
std::string debug(const Token& token);
std::string debug_quoted(std::string_view text);

using Tokens = std::vector<std::pair<Token, std::size_t>>;  // token, start offset

struct Tokenizer {
  std::string_view input;
  std::size_t pos = 0;  // always on a character boundary

  // Moves past the character at pos (one byte for a byte that starts no
  // valid UTF-8 sequence); nothing at the end of the text.
  void advance_char();
  // Every token of the whole text, or the first lexical error.
  ParseResult<Tokens> tokenize();
};

}  // namespace morvane::pipeline
