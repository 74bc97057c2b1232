// The stages of a parsed pipeline, and what parsing gives: the stages or a
// ParseError.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace morvane::pipeline {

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

}  // namespace morvane::pipeline
