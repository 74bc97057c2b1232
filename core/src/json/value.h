// The JSON value of the library.
//
// Objects keep their members sorted by key in ascending byte order, with each
// key once (a repeated key keeps its last value). Numbers keep the form they
// were read in: unsigned 64-bit, signed 64-bit or double.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace morvane::json {

struct Value;
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;  // sorted by key, keys unique
struct Null {
  bool operator==(const Null&) const = default;
};

struct Value {
  // Alternatives in this order; Kind mirrors it.
  using Storage = std::variant<Null, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object>;
  enum class Kind { Null, Bool, U64, I64, F64, String, Array, Object };

  Storage data;

  // Defined below, once Member is complete: constructing the variant
  // instantiates the destructors of every alternative.
  Value() = default;
  Value(Null);
  Value(bool b);
  Value(std::uint64_t n);
  Value(std::int64_t n);
  Value(double d);
  Value(std::string s);
  Value(const char* s);
  Value(Array a);
  Value(Object o);

  Kind kind() const { return static_cast<Kind>(data.index()); }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  // Typed views; nullptr when the value is of another kind.
  const std::string* as_string() const { return std::get_if<std::string>(&data); }
  const Array* as_array() const { return std::get_if<Array>(&data); }
  Array* as_array() { return std::get_if<Array>(&data); }
  const Object* as_object() const { return std::get_if<Object>(&data); }
  Object* as_object() { return std::get_if<Object>(&data); }

  // The member named `key` of an object (binary search), or nullptr.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);

  // Structural equality; numbers compare by form and value, NaN unequal to itself.
  bool operator==(const Value& other) const;
};

struct Member {
  std::string key;
  Value value;
  bool operator==(const Member& other) const = default;
};

inline Value::Value(Null) {}
inline Value::Value(bool b) : data(b) {}
inline Value::Value(std::uint64_t n) : data(n) {}
inline Value::Value(std::int64_t n) : data(n) {}
inline Value::Value(double d) : data(d) {}
inline Value::Value(std::string s) : data(std::move(s)) {}
inline Value::Value(const char* s) : data(std::string(s)) {}
inline Value::Value(Array a) : data(std::move(a)) {}
inline Value::Value(Object o) : data(std::move(o)) {}

// Inserts or replaces `key` in a sorted object, keeping the order.
void set_member(Object& object, std::string key, Value value);

}  // namespace morvane::json
