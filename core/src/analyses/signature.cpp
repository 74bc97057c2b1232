/*
 * Reads the shape of a JSON object from its members in place, then compares or describes it.
 * json_type_of folds the three number kinds into one JsonType, which both similarity and
 * description rely on. nested builds the signature one level down through nested_source with one
 * less depth. Recursion in similarity and description therefore stops at depth 0 or where no
 * object stands below a member.
 */
#include "analyses/signature.h"

namespace morvane {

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
  // This is reached only for a value outside the six enumerators.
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
  return SchemaSignature(*object, depth);
}

std::vector<std::string> SchemaSignature::fields() const {
  std::vector<std::string> fields;
  fields.reserve(members_.size());
  for (const json::Member& member : members_) fields.emplace_back(member.key.view());
  return fields;
}

std::optional<SchemaSignature> SchemaSignature::nested(std::size_t field) const {
  if (depth_ == 0) return std::nullopt;
  // `field` indexes members_ unchecked, so it must be below members().size().
  const json::Value* sub = nested_source(members_[field].value);
  if (sub == nullptr) return std::nullopt;
  // nested_source returns only an object, so as_object holds a value here.
  return SchemaSignature(*sub->as_object(), depth_ - 1);
}

double SchemaSignature::similarity(const SchemaSignature& other) const {
  const std::span<const json::Member> a = members_;
  const std::span<const json::Member> b = other.members_;
  // Without this, two empty lists would divide 0 by a union of 0 names.
  if (a.empty() && b.empty()) return 1.0;
  // Both key lists are sorted: walk their union in order.
  std::size_t i = 0, j = 0, names = 0;
  double sum = 0.0;
  while (i < a.size() || j < b.size()) {
    ++names;
    // Once one list is spent, the other's remaining keys count as unmatched, and the walk advances
    // only that side.
    const int order = i == a.size() ? 1 : j == b.size() ? -1 : a[i].key.view().compare(b[j].key.view());
    if (order < 0) {
      ++i;
      continue;
    }
    if (order > 0) {
      ++j;
      continue;
    }
    // A shared key scores only when the kinds match, so numbers of any kind match each other. For
    // an array or object it scores the similarity one level down, or 1.0 when either side has
    // nothing below (depth 0, or an array without an object element). Mismatched kinds add 0 but
    // still count in the union.
    const JsonType type = json_type_of(a[i].value);
    if (type == json_type_of(b[j].value)) {
      if (type == JsonType::Array || type == JsonType::Object) {
        const std::optional<SchemaSignature> sub_a = nested(i);
        const std::optional<SchemaSignature> sub_b = other.nested(j);
        sum += sub_a && sub_b ? sub_a->similarity(*sub_b) : 1.0;
      } else {
        sum += 1.0;
      }
    }
    ++i;
    ++j;
  }
  // Example: {a: 1, b: "x"} against {a: 2.5, c: true} walks a, b, c. names is 3 and only a scores,
  // giving 1/3.
  return sum / static_cast<double>(names);
}

std::string SchemaSignature::description() const {
  std::string out = "{ ";
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) out += ", ";
    out += members_[i].key.view();
    out += ": ";
    // Past depth 0, an object member, or an array with an object element, prints its nested shape.
    // Otherwise the kind name prints, so an array at depth 0 shows as array.
    if (const std::optional<SchemaSignature> sub = nested(i)) {
      out += sub->description();
    } else {
      out += display_name(json_type_of(members_[i].value));
    }
  }
  out += " }";
  return out;
}

}  // namespace morvane
