// Recursive-descent parser of pipeline stages.
#include "pipeline/parser.h"

#include <charconv>
#include <string>
#include <string_view>

namespace morvane::pipeline {
namespace {

using Kind = Token::Kind;

// END_OF_INPUT as the position marks errors caused by running out of tokens, as opposed to a byte
// offset into the text.
ParseError at_end(std::string message) { return ParseError{std::move(message), END_OF_INPUT}; }

// Reads the number literal of similar() and where() as a double.
bool literal_number(const Token& token, double& out) {
  // Integer literals are widened to double, and above 2^53 this rounds: 9007199254740993 becomes
  // 9007199254740992.
  if (token.kind == Kind::Integer) {
    out = static_cast<double>(token.integer);
    return true;
  }
  if (token.kind == Kind::Float) {
    out = token.number;
    return true;
  }
  return false;
}

}  // namespace

ParseResult<std::monostate> Parser::expect(const Token& token) {
  if (pos == tokens.size()) return at_end("expected " + debug(token) + ", got end of input");
  const auto& [found, start] = tokens[pos++];
  // For example, expect(RParen) meeting a comma reports "expected RParen, got Comma" at the
  // comma's offset, with pos already past the comma.
  if (!(found == token)) return ParseError{"expected " + debug(token) + ", got " + debug(found), start};
  return std::monostate{};
}

// A field expression is exactly a Dot followed by an Ident; the result is the bare name.
ParseResult<std::string> Parser::parse_field_expr() {
  if (auto r = expect(Token::punct(Kind::Dot)); !r) return r.error();
  if (pos == tokens.size()) return at_end("expected field name after '.', got end of input");
  const auto& [found, start] = tokens[pos++];
  if (found.kind != Kind::Ident) return ParseError{"expected field name after '.', got " + debug(found), start};
  return found.text;
}

// After the first field, further ".name" pairs are taken greedily, and anything else is left for
// the caller. For ".meta.raw," this yields {"meta", "raw"} with pos on the comma; a trailing '.'
// without a name is left in place, so the caller's next expect fails on it.
ParseResult<KeyPath> Parser::parse_del_path_expr() {
  auto first = parse_field_expr();
  if (!first) return first.error();
  KeyPath path{std::move(first).value()};
  while (pos + 1 < tokens.size() && tokens[pos].first.kind == Kind::Dot && tokens[pos + 1].first.kind == Kind::Ident) {
    path.push_back(tokens[pos + 1].first.text);
    pos += 2;
  }
  return path;
}

ParseResult<Stage> Parser::parse_stage() {
  if (pos == tokens.size()) return at_end("unexpected end of pipeline");
  const auto& [head, head_start] = tokens[pos];
  const auto lparen = Token::punct(Kind::LParen);
  const auto rparen = Token::punct(Kind::RParen);
  const auto rbracket = Token::punct(Kind::RBracket);
  auto dot_ident_at = [&](std::size_t i) {
    return i + 1 < tokens.size() && tokens[i].first.kind == Kind::Dot && tokens[i + 1].first.kind == Kind::Ident;
  };

  if (head.kind == Kind::Dot) {
    // Demanding Dot Ident up front makes the first segment always a Field, so ".[]" and a lone "."
    // are rejected here.
    if (!dot_ident_at(pos)) {
      return ParseError{"standalone '.' is not a valid stage; did you mean '.field[]'?", head_start};
    }
    PathSelect select;
    // Field steps and bracket steps may come in any order after the first field.
    // ".items[0].name[]" yields Field items, Index 0, Field name and Iterate; the first token that
    // fits neither form ends the selection without being consumed.
    for (;;) {
      if (dot_ident_at(pos)) {
        select.segments.emplace_back(Field{tokens[pos + 1].first.text});
        pos += 2;
      } else if (pos < tokens.size() && tokens[pos].first.kind == Kind::LBracket) {
        ++pos;
        if (pos == tokens.size()) return at_end("unexpected end of input inside '['");
        const auto& [inner, inner_start] = tokens[pos];
        if (inner.kind == Kind::RBracket) {
          ++pos;
          select.segments.emplace_back(Iterate{});
        } else if (inner.kind == Kind::Star || inner.kind == Kind::Integer) {
          ++pos;
          if (auto r = expect(rbracket); !r) return r.error();
          if (inner.kind == Kind::Star) {
            select.segments.emplace_back(Iterate{});
          } else {
            select.segments.emplace_back(Index{inner.integer});
          }
        } else {
          return ParseError{"expected ']', '*', or integer in bracket, got " + debug(inner), inner_start};
        }
      } else {
        return Stage{std::move(select)};
      }
    }
  }

  if (head.kind != Kind::Ident) {
    return ParseError{"unexpected token " + debug(head) + "; expected a path expression or verb", head_start};
  }
  const std::string& verb = head.text;
  // These verbs take no parentheses, and their threshold stays 0.0.
  static constexpr std::pair<std::string_view, Algorithm::Kind> plain_verbs[] = {
      {"summarize", Algorithm::Kind::Summarize}, {"patterns", Algorithm::Kind::Patterns},
      {"outliers", Algorithm::Kind::Outliers},   {"schemas", Algorithm::Kind::Schemas},
      {"subtree", Algorithm::Kind::Subtree},
  };
  for (const auto& [name, kind] : plain_verbs) {
    if (verb == name) {
      ++pos;
      return Stage{Algorithm{kind, 0.0}};
    }
  }

  if (verb == "similar" || verb == "top") {
    const bool similar = verb == "similar";
    ++pos;
    if (auto r = expect(lparen); !r) return r.error();
    const char* requirement = similar ? "similar() requires a float threshold" : "top() requires an integer argument";
    if (pos == tokens.size()) return at_end(requirement);
    const auto& [arg, arg_start] = tokens[pos++];
    double threshold = 0.0;
    // similar() accepts an integer or a float, so similar(1) gives threshold 1.0; top() accepts
    // only an Integer, so top(2.5) is an error.
    const bool fits = similar ? literal_number(arg, threshold) : arg.kind == Kind::Integer;
    if (!fits) return ParseError{std::string(requirement) + ", got " + debug(arg), arg_start};
    if (auto r = expect(rparen); !r) return r.error();
    if (similar) return Stage{Algorithm{Algorithm::Kind::Similar, threshold}};
    return Stage{Top{arg.integer}};
  }

  if (verb == "del") {
    ++pos;
    if (auto r = expect(lparen); !r) return r.error();
    Del del;
    // At least one path is always parsed. Paths are separated by commas, and a trailing comma
    // fails in parse_field_expr: "del(.a,)" reports "expected Dot, got RParen".
    for (;;) {
      auto path = parse_del_path_expr();
      if (!path) return path.error();
      del.paths.push_back(std::move(path).value());
      if (pos < tokens.size() && tokens[pos].first.kind == Kind::Comma) {
        ++pos;
      } else {
        break;
      }
    }
    if (auto r = expect(rparen); !r) return r.error();
    return Stage{std::move(del)};
  }

  if (verb == "where") {
    ++pos;
    if (auto r = expect(lparen); !r) return r.error();
    auto path = parse_del_path_expr();
    if (!path) return path.error();
    if (pos == tokens.size()) return at_end("expected operator after field path in where()");
    const auto& [op_token, op_start] = tokens[pos++];
    WhereOp op;
    if (op_token.kind == Kind::Eq) {
      op = WhereOp::Eq;
    } else if (op_token.kind == Kind::Ne) {
      op = WhereOp::Ne;
    } else if (op_token.kind == Kind::Ident) {
      if (op_token.text == "contains") {
        op = WhereOp::Contains;
      } else if (op_token.text == "starts_with") {
        op = WhereOp::StartsWith;
      } else if (op_token.text == "ends_with") {
        op = WhereOp::EndsWith;
      } else {
        return ParseError{
            "unknown where operator '" + op_token.text + "'; expected ==, !=, contains, starts_with, or ends_with",
            op_start};
      }
    } else {
      return ParseError{"expected operator (==, !=, contains, \u2026), got " + debug(op_token), op_start};
    }
    if (pos == tokens.size()) return at_end("expected value in where()");
    const auto& [value_token, value_start] = tokens[pos++];
    WhereValue value;
    double number = 0.0;
    // The number check comes first, so where(.x == 5) holds a Number while where(.x == "5") holds
    // Text.
    if (literal_number(value_token, number)) {
      value = number;
    } else if (value_token.kind == Kind::StringLit) {
      value = value_token.text;
    } else {
      return ParseError{"expected string or number value in where(), got " + debug(value_token), value_start};
    }
    if (auto r = expect(rparen); !r) return r.error();
    return Stage{Where{std::move(path).value(), op, std::move(value)}};
  }

  if (verb == "group_by" || verb == "label") {
    const bool group_by = verb == "group_by";
    ++pos;
    if (auto r = expect(lparen); !r) return r.error();
    std::string field;
    // The slot[N] form is recognised only for group_by, and only when "[" follows "slot".
    // label(slot[0]) and group_by(slot) both fall through to parse_field_expr and fail because no
    // Dot comes first.
    if (group_by && pos + 1 < tokens.size() && tokens[pos].first == Token::ident("slot") &&
        tokens[pos + 1].first.kind == Kind::LBracket) {
      pos += 2;  // "slot" and "["
      if (pos == tokens.size()) return at_end("expected integer index in slot[N], got end of input");
      const auto& [index, index_start] = tokens[pos++];
      if (index.kind != Kind::Integer) {
        return ParseError{"expected integer index in slot[N], got " + debug(index), index_start};
      }
      if (auto r = expect(rbracket); !r) return r.error();
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, index.integer);
      // The index is re-rendered from its integer value, so slot[007] is stored as "slot[7]".
      field = "slot[" + std::string(buf, r.ptr) + "]";
    } else {
      auto key = parse_field_expr();
      if (!key) return key.error();
      field = std::move(key).value();
    }
    if (auto r = expect(rparen); !r) return r.error();
    if (group_by) return Stage{GroupBy{std::move(field)}};
    return Stage{Label{std::move(field)}};
  }

  return ParseError{"unknown verb '" + verb +
                        "' \u2014 valid verbs: del, where, group_by, label, top, summarize, similar, patterns, "
                        "outliers, schemas, subtree",
                    head_start};
}

// The whole text is lexed before any parsing. A text with no tokens at all, including one of only
// whitespace, is rejected at offset 0. Stages must be separated by single Pipe tokens.
ParseResult<std::vector<Stage>> parse_pipeline(std::string_view text) {
  Tokenizer tokenizer{text, 0};
  auto tokens = tokenizer.tokenize();
  if (!tokens) return tokens.error();
  if (tokens.value().empty()) return ParseError{"empty pipeline expression", 0};
  Parser parser{std::move(tokens).value(), 0};
  std::vector<Stage> stages;
  for (;;) {
    auto stage = parser.parse_stage();
    if (!stage) return stage.error();
    stages.push_back(std::move(stage).value());
    // Running out of tokens right after a stage ends the pipeline; a trailing "|" instead makes
    // the next parse_stage fail with "unexpected end of pipeline" at END_OF_INPUT.
    if (parser.pos == parser.tokens.size()) return stages;
    const auto& [next, start] = parser.tokens[parser.pos];
    // Any other token after a stage is an error: "top(1) top(2)" reports Ident("top") at the
    // second verb's offset.
    if (next.kind != Kind::Pipe) return ParseError{"unexpected token " + debug(next) + " after pipeline end", start};
    ++parser.pos;
  }
}

}  // namespace morvane::pipeline
