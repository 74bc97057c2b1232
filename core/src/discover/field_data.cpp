/*
 * Names the value types, cuts long samples, and packs samples into SampleList's string; FieldData
 * keeps its first sample alone and makes its table of distinct values only when a second distinct
 * sample arrives.
 */
#include "discover/field_data.h"

#include <iterator>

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
  // A value outside the enumerators gets an empty name.
  return {};
}

std::string_view sample_text(std::string_view text, std::string& scratch) {
  if (text.size() <= MAX_SAMPLE_CHARS) return text;  // bytes bound characters
  const std::string_view head = text::prefix_chars(text, MAX_SAMPLE_CHARS);
  // More than 100 bytes may still be 100 characters or fewer (60 two-byte characters are 120
  // bytes), and then the text is kept whole.
  if (head.size() == text.size()) return text;
  scratch.assign(head);
  scratch += "\u2026";
  return scratch;
}

std::size_t SampleList::size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }

void SampleList::push_back(std::string_view text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  char length[LENGTH_BYTES];
  // Host byte order, as length_at reads it back.
  std::memcpy(length, &n, LENGTH_BYTES);
  packed_.append(length, LENGTH_BYTES).append(text);
}

void FieldData::add_while_one_value(std::string_view sample) {
  if (samples.contains(sample)) return;
  if (!samples.empty()) {
    // Both texts go in at once, so the table's size becomes 2 and record never calls this again.
    distinct_.insert(*samples.begin());
    distinct_.insert(sample);
  }
  samples.push_back(sample);
}

}  // namespace morvane
