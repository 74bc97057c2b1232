#include "discover/field_data.h"

#include "base/text.h"

namespace morvane {

std::string_view type_name(ValueType type) {
  switch (type) {
    case ValueType::Boolean: return "boolean";
    case ValueType::Duration: return "duration";
    case ValueType::Identifier: return "identifier";
    case ValueType::IpAddress: return "ip_address";
    case ValueType::Literal: return "literal";
    case ValueType::Null: return "null";
    case ValueType::Number: return "number";
    case ValueType::String: return "string";
    case ValueType::Timestamp: return "timestamp";
  }
  return {};
}

std::string_view sample_text(std::string_view text, std::string& scratch) {
  if (text.size() <= MAX_SAMPLE_CHARS) return text;  // bytes bound characters
  const std::string_view head = text::prefix_chars(text, MAX_SAMPLE_CHARS);
  if (head.size() == text.size()) return text;
  scratch.assign(head);
  scratch += "\u2026";
  return scratch;
}

}  // namespace morvane
