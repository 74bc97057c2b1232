// Pipeline tokens, their debug rendering and the lexer.
#include "pipeline/lexer.h"

#include <charconv>
#include <string>
#include <string_view>

#include <unicode/uchar.h>

#include "base/text.h"
#include "pipeline/numbers.h"

namespace morvane::pipeline {
namespace {

const char* kind_name(Token::Kind kind) {
  switch (kind) {
    case Token::Kind::Dot: return "Dot";
    case Token::Kind::LParen: return "LParen";
    case Token::Kind::RParen: return "RParen";
    case Token::Kind::LBracket: return "LBracket";
    case Token::Kind::RBracket: return "RBracket";
    case Token::Kind::Comma: return "Comma";
    case Token::Kind::Pipe: return "Pipe";
    case Token::Kind::Star: return "Star";
    case Token::Kind::Eq: return "Eq";
    case Token::Kind::Ne: return "Ne";
    case Token::Kind::Ident: return "Ident";
    case Token::Kind::Integer: return "Integer";
    case Token::Kind::Float: return "Float";
    case Token::Kind::StringLit: return "StringLit";
  }
  return "";
}

// Control, format, surrogate, private-use, unassigned, line and paragraph
// separators, and every space but U+0020.
bool is_printable(char32_t cp) {
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return false;
    case U_SPACE_SEPARATOR: return cp == U' ';
    default: return true;
  }
}

using text::is_ascii_digit;

// Only the ASCII whitespace bytes space, tab, newline, form feed and carriage return are skipped
// between tokens; any other byte, including vertical tab and every non-ASCII space, goes on to the
// token rules below.
bool is_lexer_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

// Only the payload field that belongs to the kind is compared, so two Eq tokens are always equal,
// and two Ident tokens compare by text alone whatever their unused integer and number fields hold.
bool Token::operator==(const Token& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Ident:
    case Kind::StringLit: return text == other.text;
    case Kind::Integer: return integer == other.integer;
    case Kind::Float: return number == other.number;
    case Kind::Dot:
    case Kind::LParen:
    case Kind::RParen:
    case Kind::LBracket:
    case Kind::RBracket:
    case Kind::Comma:
    case Kind::Pipe:
    case Kind::Star:
    case Kind::Eq:
    case Kind::Ne: return true;
  }
  return true;
}

// Walks the text one decoded character at a time and rebuilds it inside double quotes, with the
// six named escapes for NUL, tab, CR, LF, backslash and quote.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    text::Decoded d = text::decode(text, i);
    i += d.length;
    switch (d.cp) {
      case U'\0': out += "\\0"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\\': out += "\\\\"; continue;
      case U'"': out += "\\\""; continue;
      default: break;
    }
    if (text::is_grapheme_extend(d.cp) || !is_printable(d.cp)) {
      char buf[8];
      // Eight bytes hold any code point, because 0x10FFFF needs only six hex digits.
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(d.cp), 16);
      out += "\\u{";
      out.append(buf, r.ptr);
      out += '}';
    } else {
      text::append_utf8(out, d.cp);
    }
  }
  out += '"';
  return out;
}

std::string debug(const Token& token) {
  std::string out = kind_name(token.kind);
  switch (token.kind) {
    case Token::Kind::Ident:
    case Token::Kind::StringLit: out += '(' + debug_quoted(token.text) + ')'; break;
    case Token::Kind::Integer: {
      // 24 bytes hold the 20 decimal digits of the largest uint64.
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, token.integer);
      out += '(';
      out.append(buf, r.ptr);
      out += ')';
      break;
    }
    case Token::Kind::Float: out += '(' + debug_float(token.number) + ')'; break;
    case Token::Kind::Dot:
    case Token::Kind::LParen:
    case Token::Kind::RParen:
    case Token::Kind::LBracket:
    case Token::Kind::RBracket:
    case Token::Kind::Comma:
    case Token::Kind::Pipe:
    case Token::Kind::Star:
    case Token::Kind::Eq:
    case Token::Kind::Ne: break;
  }
  return out;
}

void Tokenizer::advance_char() {
  // The decode length keeps pos on a character boundary, so a multi-byte UTF-8 sequence is stepped
  // over whole.
  if (pos < input.size()) pos += text::decode(input, pos).length;
}

// Each pass skips whitespace, then dispatches on the first byte of the next token and records the
// token with its start byte offset; the first lexical error ends the whole run.
ParseResult<Tokens> Tokenizer::tokenize() {
  Tokens tokens;
  for (;;) {
    while (pos < input.size() && is_lexer_space(input[pos])) ++pos;
    if (pos == input.size()) return tokens;
    const std::size_t start = pos;
    const char c = input[pos];
    // start is taken before pos moves, so each token records the offset of its first byte.
    auto punct = [&](Token::Kind kind, std::size_t length) {
      tokens.emplace_back(Token::punct(kind), start);
      pos += length;
    };
    // The bounds check makes a lone '=' or '!' as the last byte fall into the error path below
    // rather than reading past the text.
    auto next_is = [&](char want) { return pos + 1 < input.size() && input[pos + 1] == want; };
    switch (c) {
      case '.': punct(Token::Kind::Dot, 1); continue;
      case '(': punct(Token::Kind::LParen, 1); continue;
      case ')': punct(Token::Kind::RParen, 1); continue;
      case '[': punct(Token::Kind::LBracket, 1); continue;
      case ']': punct(Token::Kind::RBracket, 1); continue;
      case ',': punct(Token::Kind::Comma, 1); continue;
      case '|': punct(Token::Kind::Pipe, 1); continue;
      case '*': punct(Token::Kind::Star, 1); continue;
      case '=':
        if (!next_is('=')) return ParseError{"unexpected '='; did you mean '=='?", start};
        punct(Token::Kind::Eq, 2);
        continue;
      case '!':
        if (!next_is('=')) return ParseError{"unexpected '!'; did you mean '!='?", start};
        punct(Token::Kind::Ne, 2);
        continue;
      default: break;
    }
    if (text::is_identifier_start(c)) {
      while (pos < input.size() && text::is_identifier_char(input[pos])) ++pos;
      tokens.emplace_back(Token::ident(std::string(input.substr(start, pos - start))), start);
    } else if (is_ascii_digit(c)) {
      while (pos < input.size() && is_ascii_digit(input[pos])) ++pos;
      // A float needs a digit right after the '.', so "1.5" is Float(1.5), while "1." and "3.x"
      // lex as Integer(3) followed by Dot (and Ident). There is no sign or exponent form here.
      if (pos + 1 < input.size() && input[pos] == '.' && is_ascii_digit(input[pos + 1])) {
        pos += 1;
        while (pos < input.size() && is_ascii_digit(input[pos])) ++pos;
        // decimal_to_double turns an overlong digit run into infinity, so float literals never
        // fail to lex.
        tokens.emplace_back(Token::float_lit(decimal_to_double(input.substr(start, pos - start))), start);
      } else {
        std::string_view digits = input.substr(start, pos - start);
        std::uint64_t n = 0;
        // Only digits reach from_chars here, so it fails only on overflow: "18446744073709551616"
        // (2^64) is rejected, while "18446744073709551615" is accepted.
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (r.ec != std::errc()) {
          return ParseError{"invalid integer literal '" + std::string(digits) + "'", start};
        }
        tokens.emplace_back(Token::integer_lit(n), start);
      }
    } else if (c == '"') {
      ++pos;
      std::string content;
      for (;;) {
        // Unterminated strings report the byte offset at the end of the text, not END_OF_INPUT.
        if (pos == input.size()) return ParseError{"unterminated string literal", input.size()};
        if (input[pos] == '"') break;
        // A backslash is dropped and the character after it is kept as it stands, so \" yields a
        // quote and \n yields a plain 'n'; there is no escape translation.
        if (input[pos] == '\\') {
          ++pos;
          if (pos == input.size()) return ParseError{"unexpected end of input in string literal", input.size()};
        }
        const std::size_t char_start = pos;
        // The character is copied whole through advance_char, so multi-byte UTF-8 stays intact in
        // the literal's content.
        advance_char();
        content.append(input.substr(char_start, pos - char_start));
      }
      ++pos;  // the closing quote
      tokens.emplace_back(Token::string_lit(std::move(content)), start);
    } else {
      std::string message = "unexpected character '";
      // pos still equals start here, so the message shows the decoded character at the token's own
      // offset.
      text::append_utf8(message, text::decode(input, pos).cp);
      message += '\'';
      return ParseError{std::move(message), start};
    }
  }
}

}  // namespace morvane::pipeline
