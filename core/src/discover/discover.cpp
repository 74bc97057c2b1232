#include "discover/discover.h"

#include <algorithm>

#include "base/columns.h"
#include "morvane/options.h"
#include "input/entry_parser.h"
#include "input/input_kind.h"
#include "json/value.h"
#include "words/tokenizer.h"
#include "base/numbers.h"

namespace morvane {

std::vector<std::string> double_quote_samples(const std::vector<std::string>& samples) {
  std::vector<std::string> out;
  out.reserve(samples.size());
  for (const std::string& s : samples) out.push_back("\"" + s + "\"");
  return out;
}

// ---- Discovery --------------------------------------------------------------------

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

Result<DiscoverOutput> discover_json(std::string_view input) {
  Result<json::Value> parsed = json::parse(input);
  if (!parsed) return Error{"Failed to parse JSON: " + parsed.error()};
  json::Value root = std::move(parsed).value();

  DiscoverOutput report;
  report.format = "json";
  if (const json::Array* array = root.as_array()) {
    report.entry_count = array->size();
  } else if (root.is_object() && is_json_map(input)) {
    // A map of entries: its member values, in key order, stand for an array.
    // They are taken from the document already read, which holds what
    // parse_json_map would read again.
    json::Array values;
    values.reserve(root.as_object()->size());
    for (json::Member& m : *root.as_object()) values.push_back(std::move(m.value));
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
  std::vector<Token> tokens;
  std::string scratch;
  for (const Entry& entry : entries) {
    Tokenizer::tokenize_into(entry.line(0), tokens);
    std::size_t position = 0;
    for (const Token& token : tokens) {
      if (!token.carries_text()) continue;
      if (position == slots.size()) slots.emplace_back();
      slots[position++].record_text(slot_type(token.kind), token.text, scratch);
    }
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

// ---- Rendering --------------------------------------------------------------------

namespace {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string DiscoverOutput::to_markdown() const {
  const std::optional<std::string> selector = pipeline_selector(fields);
  std::string out = "Format: " + format + "  |  Entries: ";
  append_u64(out, entry_count);
  if (format == "json" && entry_count == 1 && selector) out += "  (root object \u2014 use path selector below)";
  out += "\n";
  if (fields.empty()) {
    out += "No fields found.\n";
    return out;
  }

  std::vector<std::string> types;
  types.reserve(fields.size());
  std::size_t path_width = 4;
  std::size_t types_width = 5;
  for (const FieldSummary& f : fields) {
    types.push_back(join(f.types, ", "));
    path_width = std::max(path_width, f.path.size());
    types_width = std::max(types_width, types.back().size());
  }

  append_left(out, "Path", path_width);
  out += "  ";
  append_left(out, "Types", types_width);
  out += "  Cardinality  Samples\n";
  out.append(path_width + types_width + 30, '-');
  out += "\n";
  std::string number;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSummary& f = fields[i];
    append_left(out, f.path, path_width);
    out += "  ";
    append_left(out, types[i], types_width);
    out += "  ";
    number.clear();
    append_u64(number, f.cardinality);
    append_right(out, number, 11);
    out += "  ";
    out += join(double_quote_samples(f.samples), ", ");
    if (f.cardinality > f.samples.size()) out += ", \u2026";
    out += "\n";
  }

  if (format == "json") {
    out += "\nPipeline selector: ";
    out += selector ? *selector : "(top-level array \u2014 no path selection needed; use verbs directly)";
    out += "\n";
  }
  return out;
}

std::string to_json(const DiscoverOutput& report) {
  std::string out;
  json::Writer w(out, true);
  w.begin_object();
  w.key("format");
  w.string(report.format);
  w.key("entry_count");
  w.u64(report.entry_count);
  w.key("fields");
  w.begin_array();
  for (const FieldSummary& f : report.fields) {
    w.begin_object();
    w.key("path");
    w.string(f.path);
    w.key("types");
    w.begin_array();
    for (const std::string& t : f.types) w.string(t);
    w.end_array();
    w.key("cardinality");
    w.u64(f.cardinality);
    w.key("samples");
    w.begin_array();
    for (const std::string& s : f.samples) w.string(s);
    w.end_array();
    w.key("present_in_pct");
    w.f32(f.present_in_pct);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return out;
}

}  // namespace morvane
