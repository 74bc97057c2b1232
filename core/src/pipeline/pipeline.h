// The pipeline language: a short text such as
//   .items[] | del(.meta.raw) | where(.status == 500) | top(10)
// that selects, deletes and filters JSON values and picks the analysis.
//
// parse_pipeline turns the text into stages (lexing the whole text first,
// then a recursive-descent parse); apply_pipeline carries them out over the
// data of one call. Everything here is a pure function of its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "input/entry.h"
#include "json/value.h"
#include "input/keyed_groups.h"
#include "morvane/result.h"

namespace morvane::pipeline {

// ---- Tokens -----------------------------------------------------------------

struct Token {
  enum class Kind { Dot, LParen, RParen, LBracket, RBracket, Comma, Pipe, Star, Eq, Ne, Ident, Integer, Float, StringLit };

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
std::string debug_float(double x);

// ---- Errors -----------------------------------------------------------------

// Position of every error found because the tokens ran out.
inline constexpr std::uint64_t END_OF_INPUT = std::numeric_limits<std::uint64_t>::max();

struct ParseError {
  std::string message;
  std::uint64_t position = 0;  // byte offset into the text, or END_OF_INPUT
  bool operator==(const ParseError&) const = default;
};

// A value or a ParseError.
template <class T>
class [[nodiscard]] ParseResult {
 public:
  ParseResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  ParseResult(ParseError error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const ParseError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, ParseError> v_;
};

// ---- Stages -----------------------------------------------------------------

using KeyPath = std::vector<std::string>;  // never empty once parsed

struct Field {
  std::string key;
  bool operator==(const Field&) const = default;
};
struct Iterate {
  bool operator==(const Iterate&) const = default;
};
struct Index {
  std::uint64_t index = 0;
  bool operator==(const Index&) const = default;
};
using PathSegment = std::variant<Field, Iterate, Index>;

enum class WhereOp : std::uint8_t { Eq, Ne, Contains, StartsWith, EndsWith };

// Text (from a string literal) or Number (from an integer or float literal).
using WhereValue = std::variant<std::string, double>;

struct Algorithm {
  enum class Kind { Summarize, Similar, Patterns, Outliers, Schemas, Subtree };
  Kind kind = Kind::Summarize;
  double threshold = 0.0;  // Similar only
  bool operator==(const Algorithm&) const = default;
};

struct PathSelect {
  std::vector<PathSegment> segments;  // the first is always a Field
  bool operator==(const PathSelect&) const = default;
};
struct Del {
  std::vector<KeyPath> paths;
  bool operator==(const Del&) const = default;
};
struct Where {
  KeyPath path;
  WhereOp op = WhereOp::Eq;
  WhereValue value;
  bool operator==(const Where&) const = default;
};
struct GroupBy {
  std::string field;  // a key name, or "slot[N]"
  bool operator==(const GroupBy&) const = default;
};
struct Top {
  std::uint64_t count = 0;
  bool operator==(const Top&) const = default;
};
struct Label {
  std::string field;
  bool operator==(const Label&) const = default;
};
using Stage = std::variant<PathSelect, Del, Where, GroupBy, Algorithm, Top, Label>;

// ---- Lexer and parser ---------------------------------------------------------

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

struct Parser {
  Tokens tokens;
  std::size_t pos = 0;  // index of the next token

  ParseResult<Stage> parse_stage();
  ParseResult<std::string> parse_field_expr();
  ParseResult<KeyPath> parse_del_path_expr();
  // Consumes the next token, even when it is not `token`.
  ParseResult<std::monostate> expect(const Token& token);
};

ParseResult<std::vector<Stage>> parse_pipeline(std::string_view text);

// ---- Application -------------------------------------------------------------

struct PipelineInput {
  struct JsonValues {
    std::vector<json::Value> values;
  };
  struct Entries {
    std::vector<Entry> entries;
  };
  std::variant<JsonValues, Entries> data;
};

struct AppliedPipeline {
  PipelineInput input;  // same variant as given
  std::optional<std::uint64_t> top;
  Algorithm algorithm;
  std::optional<std::string> group_by;
  std::optional<std::string> label;
};

// Runs the stages left to right. Fails only on a data stage (path selection,
// del, where) over entries.
Result<AppliedPipeline> apply_pipeline(std::vector<Stage> stages, PipelineInput input);

// The where test: the leaf at `path` (objects only) compared with `x`.
bool matches_where(const json::Value& value, const KeyPath& path, WhereOp op, const WhereValue& x);

// The value with the member at the end of `path` removed, where every step
// before it is an object holding the key.
json::Value remove_at_path(json::Value value, const KeyPath& path);

struct FieldPartition {
  KeyedGroups groups;  // (leaf text, ascending positions), largest first
  std::vector<std::size_t> unmatched;
};

// Groups values by the leaf text of one top-level field; groups of equal size
// keep first-seen order.
FieldPartition partition_by_field(const std::vector<json::Value>& values, std::string_view field);

// ---- Number texts shared by the where test -------------------------------------

// The text a where test and partition_by_field read from a scalar; false for
// arrays and objects. Strings are viewed in place, numbers written to `scratch`.
bool leaf_text(const json::Value& value, std::string& scratch, std::string_view& out);

// The whole text as a number: an optional sign, then a decimal with an
// optional exponent, or inf, infinity, nan in any case.
std::optional<double> read_number(std::string_view text);

// Shortest round-trip digits, no exponent, no fraction when whole; "inf".
std::string plain_number(double n);

// An unsigned decimal (digits with at most one ".", optional exponent) as
// the nearest double: infinity above the range, zero below it.
double decimal_to_double(std::string_view decimal);

}  // namespace morvane::pipeline
