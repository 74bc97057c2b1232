#include "analyses/signature.h"

namespace morvane {
namespace {

// Advances `cursor` over `nested` to the entry of `field`, if there is one.
const SchemaSignature* nested_for(const std::vector<SchemaSignature::Nested>& nested, std::size_t& cursor,
                                  std::size_t field) {
  while (cursor < nested.size() && nested[cursor].field < field) ++cursor;
  if (cursor < nested.size() && nested[cursor].field == field) return &nested[cursor].signature;
  return nullptr;
}

void describe(const SchemaSignature& signature, std::string& out) {
  out += "{ ";
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < signature.fields.size(); ++i) {
    if (i > 0) out += ", ";
    out += signature.fields[i];
    out += ": ";
    if (const SchemaSignature* sub = nested_for(signature.nested, cursor, i)) {
      describe(*sub, out);
    } else {
      out += display_name(signature.field_types[i]);
    }
  }
  out += " }";
}

}  // namespace

const json::Value* nested_source(const json::Value& value) {
  if (value.is_object()) return &value;
  if (const auto array = value.as_array()) {
    for (const json::Value& element : *array) {
      if (element.is_object()) return &element;
    }
  }
  return nullptr;
}

std::string_view display_name(JsonType type) {
  switch (type) {
    case JsonType::Null: return "null";
    case JsonType::Bool: return "bool";
    case JsonType::Number: return "number";
    case JsonType::String: return "string";
    case JsonType::Array: return "array";
    case JsonType::Object: return "object";
  }
  return "null";
}

JsonType json_type_of(const json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::Null: return JsonType::Null;
    case json::Value::Kind::Bool: return JsonType::Bool;
    case json::Value::Kind::U64:
    case json::Value::Kind::I64:
    case json::Value::Kind::F64: return JsonType::Number;
    case json::Value::Kind::String: return JsonType::String;
    case json::Value::Kind::Array: return JsonType::Array;
    case json::Value::Kind::Object: return JsonType::Object;
  }
  return JsonType::Null;
}

std::optional<SchemaSignature> SchemaSignature::from_value_with_depth(const json::Value& value, std::size_t depth) {
  const auto object = value.as_object();
  if (!object) return std::nullopt;
  SchemaSignature signature;
  signature.fields.reserve(object->size());
  signature.field_types.reserve(object->size());
  // Members are kept in ascending byte order of their keys, each key once.
  for (const json::Member& member : *object) {
    signature.fields.emplace_back(member.key);
    signature.field_types.push_back(json_type_of(member.value));
  }
  if (depth > 0) {
    for (std::size_t i = 0; i < object->size(); ++i) {
      if (const json::Value* sub = nested_source((*object)[i].value)) {
        signature.nested.push_back({i, *from_value_with_depth(*sub, depth - 1)});
      }
    }
  }
  return signature;
}

double SchemaSignature::similarity(const SchemaSignature& other) const {
  const std::vector<std::string>& a = fields;
  const std::vector<std::string>& b = other.fields;
  if (a.empty() && b.empty()) return 1.0;
  // Both key lists are sorted: walk their union in order.
  std::size_t i = 0, j = 0, cursor_a = 0, cursor_b = 0, names = 0;
  double sum = 0.0;
  while (i < a.size() || j < b.size()) {
    ++names;
    const int order = i == a.size() ? 1 : j == b.size() ? -1 : a[i].compare(b[j]);
    if (order < 0) {
      ++i;
      continue;
    }
    if (order > 0) {
      ++j;
      continue;
    }
    const JsonType type = field_types[i];
    if (type == other.field_types[j]) {
      if (type == JsonType::Array || type == JsonType::Object) {
        const SchemaSignature* sub_a = nested_for(nested, cursor_a, i);
        const SchemaSignature* sub_b = nested_for(other.nested, cursor_b, j);
        sum += sub_a != nullptr && sub_b != nullptr ? sub_a->similarity(*sub_b) : 1.0;
      } else {
        sum += 1.0;
      }
    }
    ++i;
    ++j;
  }
  return sum / static_cast<double>(names);
}

std::string SchemaSignature::description() const {
  std::string out;
  describe(*this, out);
  return out;
}

}  // namespace morvane
