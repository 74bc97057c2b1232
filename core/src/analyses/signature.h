// Schema signatures: the shape of a JSON object (its keys, the kind of each
// member and, down to a chosen depth, the shapes below it), their similarity
// and their one-line description.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace morvane {

enum class JsonType { Null, Bool, Number, String, Array, Object };

// "null", "bool", "number", "string", "array", "object".
std::string_view display_name(JsonType type);

JsonType json_type_of(const json::Value& value);

// A signature is read from its object where it stands: a view of the
// object's members and a depth, that copies nothing (shapes come by the
// hundred thousand), so the document must outlive it.
class SchemaSignature {
 public:
  // That of an empty object.
  SchemaSignature() = default;
  // None unless `value` is an object.
  static std::optional<SchemaSignature> from_value_with_depth(const json::Value& value, std::size_t depth);

  // The members whose keys and kinds the signature lists: each key once, in
  // ascending byte order.
  std::span<const json::Member> members() const { return members_; }
  std::size_t depth() const { return depth_; }

  // The keys, copied.
  std::vector<std::string> fields() const;
  // The shape one level down for members()[field]: that of an object member,
  // or of an array member's first object element. None at depth 0.
  std::optional<SchemaSignature> nested(std::size_t field) const;

  // Mean score over the union of the two key sets, in [0, 1]; 1.0 for two
  // empty signatures.
  double similarity(const SchemaSignature& other) const;

  // "{ key: kind, key: { ... } }"; "{  }" for an empty object.
  std::string description() const;

 private:
  SchemaSignature(std::span<const json::Member> members, std::size_t depth) : members_(members), depth_(depth) {}

  std::span<const json::Member> members_;
  std::size_t depth_ = 0;
};

// The value whose shape stands one level down for a member: an object
// itself, or the first object element of an array; none for any other.
const json::Value* nested_source(const json::Value& value);

}  // namespace morvane
