// Schema signatures: the shape of a JSON object (its keys, the kind of each
// member and, down to a chosen depth, the shapes below it), their similarity
// and their one-line description.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace morvane {

enum class JsonType { Null, Bool, Number, String, Array, Object };

// "null", "bool", "number", "string", "array", "object".
std::string_view display_name(JsonType type);

JsonType json_type_of(const json::Value& value);

struct SchemaSignature {
  struct Nested;

  // The object's keys, each once, in ascending byte order.
  std::vector<std::string> fields;
  // field_types[i] is the kind of the member fields[i].
  std::vector<JsonType> field_types;
  // The shapes one level down, in ascending field order: an object member
  // maps to its own signature, an array member to that of its first object
  // element. Empty at depth 0.
  std::vector<Nested> nested;

  // None unless `value` is an object.
  static std::optional<SchemaSignature> from_value_with_depth(const json::Value& value, std::size_t depth);

  // Mean score over the union of the two key sets, in [0, 1]; 1.0 for two
  // empty signatures.
  double similarity(const SchemaSignature& other) const;

  // "{ key: kind, key: { ... } }"; "{  }" for an empty object.
  std::string description() const;
};

struct SchemaSignature::Nested {
  std::size_t field;  // index into fields
  SchemaSignature signature;
};

// The value whose shape stands one level down for a member: an object
// itself, or the first object element of an array; none for any other.
const json::Value* nested_source(const json::Value& value);

}  // namespace morvane
