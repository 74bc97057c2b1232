#include "discover/discover.h"

#include <string>
#include <utility>

#include "discover/field_data.h"
#include "discover/field_summary.h"
#include "discover/field_table.h"
#include "input/entry_parser.h"
#include "input/input_kind.h"
#include "input/json_roots.h"
#include "json/reader.h"
#include "json/value.h"
#include "morvane/options.h"
#include "words/kinds.h"
#include "words/token_scan.h"

namespace morvane {

namespace {

ValueType slot_type(TokenKind kind) {
  switch (kind) {
    case TokenKind::Word: return ValueType::Literal;
    case TokenKind::Number: return ValueType::Number;
    case TokenKind::Timestamp:
    case TokenKind::Date: return ValueType::Timestamp;
    case TokenKind::Identifier: return ValueType::Identifier;
    case TokenKind::Duration: return ValueType::Duration;
    case TokenKind::IpAddress: return ValueType::IpAddress;
    case TokenKind::Whitespace:
    case TokenKind::Punctuation: break;
  }
  return ValueType::Literal;  // not a text-carrying token; never recorded
}

// The scan's sink of the slot walk: each text-carrying token is recorded
// into the field of its slot as it is cut, with no token list in between.
struct SlotRecorder {
  std::vector<FieldData>& slots;
  std::string& scratch;
  std::size_t position = 0;

  void text(TokenKind kind, std::string_view text) {
    if (position == slots.size()) slots.emplace_back();
    slots[position++].record_text(slot_type(kind), text, scratch);
  }
  void blank() {}
  void punctuation(std::string_view) {}
};

Result<DiscoverOutput> discover_json(std::string_view input) {
  Result<json::Value> parsed = json::parse(input);
  if (!parsed) return Error{"Failed to parse JSON: " + parsed.error()};
  json::Value root = std::move(parsed).value();

  DiscoverOutput report;
  report.format = "json";
  if (const auto array = root.as_array()) {
    report.entry_count = array->size();
  } else if (is_json_map(root)) {
    // A map of entries: its member values, in key order, stand for an array.
    json::Array values = root_values(std::move(root)).value();
    report.entry_count = values.size();
    root = json::Value(std::move(values));
  } else {
    report.entry_count = 1;
  }

  JsonFieldTable table;
  collect_leaf_fields(root, "$", table);
  for (const auto& [path, data] : table.fields())
    report.fields.push_back(json_field_summary(path, *data, table.element_totals()));
  return report;
}

}  // namespace

DiscoverOutput discover_entries(std::vector<Entry> entries, std::string_view format) {
  DiscoverOutput report;
  report.format = std::string(format);
  report.entry_count = entries.size();
  std::vector<FieldData> slots;
  std::string scratch;
  for (const Entry& entry : entries) {
    SlotRecorder recorder{slots, scratch};
    token_scan::scan<true>(entry.line(0), recorder);
  }
  for (std::size_t i = 0; i < slots.size(); ++i)
    report.fields.push_back(slot_field_summary(i, slots[i], report.entry_count));
  return report;
}

Result<DiscoverOutput> discover(std::string_view input, const InputFormat& input_format) {
  auto parser = entry_parser_for(input_format);
  if (!parser.ok()) return std::move(parser).take_error();
  if (!parser.value()) return discover_json(input);
  const EntryParser& entry_parser = *parser.value();
  return discover_entries(entry_parser.parse(input), entry_parser.mode == ParseMode::Line ? "line" : "block");
}

}  // namespace morvane
