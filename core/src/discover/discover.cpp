#include "discover/discover.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "base/bytes.h"
#include "base/columns.h"
#include "morvane/options.h"
#include "input/entry_parser.h"
#include "input/input_kind.h"
#include "input/json_roots.h"
#include "base/text.h"
#include "words/tokenizer.h"
#include "base/hash.h"
#include "base/numbers.h"
#include "json/reader.h"
#include "json/writer.h"

namespace morvane {

// ---- Observations -----------------------------------------------------------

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

namespace {

using bytes::load4;
using bytes::load8;

// Whether the n bytes at `a` and `b` agree, for n of at most 12, in at most
// two loads from each side; `a` has room for 12 bytes.
bool same_short(const char* a, const char* b, std::size_t n) {
  if (n >= 8) return load8(a) == load8(b) && load4(a + n - 4) == load4(b + n - 4);
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  if (n == 0) return true;
  return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
}

}  // namespace

DistinctTexts::DistinctTexts() : seed_(bytes::process_seed()) {}

std::uint64_t DistinctTexts::hash(std::string_view text) const { return hash::text(text, seed_); }

std::string_view DistinctTexts::text_of(const Slot& slot) const {
  if (slot.length == STORED) return std::string_view(texts_).substr(slot.stored.offset, slot.stored.length);
  return std::string_view(slot.bytes, slot.length);
}

bool DistinctTexts::holds(const Slot& slot, std::string_view text) const {
  if (text.size() <= INLINE_BYTES) return slot.length == text.size() && same_short(slot.bytes, text.data(), text.size());
  return slot.length == STORED && slot.stored.length == text.size() &&
         std::memcmp(texts_.data() + slot.stored.offset, text.data(), text.size()) == 0;
}

bool DistinctTexts::insert(std::string_view text) {
  if (!slots_.empty() && holds(slots_[last_], text)) return false;
  if (slots_.empty()) slots_.resize(16);
  const std::uint64_t h = hash(text);
  const auto tag = static_cast<std::uint16_t>(h >> 48);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = h & mask;
  for (; slots_[i].length != EMPTY; i = (i + 1) & mask) {
    if (slots_[i].tag == tag && holds(slots_[i], text)) {
      last_ = i;
      return false;
    }
  }
  Slot& slot = slots_[i];
  slot.tag = tag;
  if (text.size() <= INLINE_BYTES) {
    slot.length = static_cast<std::uint16_t>(text.size());
    std::memcpy(slot.bytes, text.data(), text.size());
  } else {
    if (texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
      throw std::length_error("distinct texts beyond 4 GiB");
    slot.length = STORED;
    slot.stored = {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size())};
    texts_ += text;
  }
  last_ = i;
  if (++size_ * 4 > slots_.size() * 3) grow();
  return true;
}

void DistinctTexts::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.length == EMPTY) continue;
    std::size_t i = hash(text_of(s)) & mask;
    while (slots_[i].length != EMPTY) i = (i + 1) & mask;
    slots_[i] = s;
  }
  last_ = 0;  // an empty slot holds no text
}

void FieldData::record(ValueType type, std::string_view sample) {
  record_type(type);
  // The samples are the first distinct texts: a text is new to them exactly
  // when it is new to the distinct values, which stop growing only once far
  // more than MAX_SAMPLES texts were seen.
  if (takes_samples() && distinct_values.insert(sample) && samples.size() < MAX_SAMPLES)
    samples.emplace_back(sample);
}

void FieldData::record_text(ValueType type, std::string_view text, std::string& scratch) {
  if (takes_samples()) {
    record(type, sample_text(text, scratch));
  } else {
    record_type(type);
  }
}

std::string_view sample_text(std::string_view text, std::string& scratch) {
  if (text.size() <= MAX_SAMPLE_CHARS) return text;  // bytes bound characters
  const std::string_view head = text::prefix_chars(text, MAX_SAMPLE_CHARS);
  if (head.size() == text.size()) return text;
  scratch.assign(head);
  scratch += "\u2026";
  return scratch;
}

// ---- The JSON walk ------------------------------------------------------------

namespace {

constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();


}  // namespace

// One position in the shape of the document: an object member or the
// elements of an array. Several nodes can share a path (a key "a.b" and the
// nested keys a and b); they share its observations and element total. A
// node keeps only its own step of the path; whole paths are made for the
// nodes that need one (leaves and array elements), so deep nesting under
// long keys does not store every prefix again at every level.
struct JsonFieldTable::Node {
  std::uint32_t parent = NONE;
  std::string step;  // "." and the key, "[*]", or the root's whole path
  // Members in the order first seen: consecutive objects of one shape find
  // their i-th key at position i without hashing.
  std::vector<std::pair<std::string, std::uint32_t>> members;
  std::unordered_map<std::string, std::uint32_t, hash::TextHash, std::equal_to<>> member_index;
  std::uint32_t elements = NONE;   // the node of this array's elements
  std::uint32_t data = NONE;       // index into data_
  std::uint64_t* total = nullptr;  // element total, for an elements node
};

JsonFieldTable::JsonFieldTable() = default;
JsonFieldTable::~JsonFieldTable() = default;
JsonFieldTable::JsonFieldTable(JsonFieldTable&&) noexcept = default;
JsonFieldTable& JsonFieldTable::operator=(JsonFieldTable&&) noexcept = default;

struct JsonFieldTable::Walk {
  JsonFieldTable& table;
  std::string scratch;

  std::uint32_t add_node(std::uint32_t parent, std::string step) {
    Node& n = table.nodes_.emplace_back();
    n.parent = parent;
    n.step = std::move(step);
    return static_cast<std::uint32_t>(table.nodes_.size() - 1);
  }

  std::string path_of(std::uint32_t node) const {
    std::vector<std::uint32_t> chain;
    for (std::uint32_t n = node; n != NONE; n = table.nodes_[n].parent) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += table.nodes_[*it].step;
    return path;
  }

  std::uint32_t member(std::uint32_t node, std::size_t position, const std::string& key) {
    {
      Node& n = table.nodes_[node];
      if (position < n.members.size() && n.members[position].first == key) return n.members[position].second;
      if (auto it = n.member_index.find(key); it != n.member_index.end()) return it->second;
    }
    const std::uint32_t child = add_node(node, "." + key);
    Node& n = table.nodes_[node];
    n.members.emplace_back(key, child);
    n.member_index.emplace(key, child);
    return child;
  }

  std::uint32_t elements(std::uint32_t node) {
    if (table.nodes_[node].elements != NONE) return table.nodes_[node].elements;
    const std::uint32_t child = add_node(node, "[*]");
    table.nodes_[child].total = &table.totals_.try_emplace(path_of(child), 0).first->second;
    table.nodes_[node].elements = child;
    return child;
  }

  FieldData& data(std::uint32_t node) {
    if (table.nodes_[node].data == NONE) {
      auto [it, fresh] = table.data_by_path_.try_emplace(path_of(node), table.data_.size());
      if (fresh) table.data_.emplace_back();
      table.nodes_[node].data = static_cast<std::uint32_t>(it->second);
    }
    return table.data_[table.nodes_[node].data];
  }

  void visit(const json::Value& value, std::uint32_t node) {
    switch (value.kind()) {
      case json::Value::Kind::Object: {
        const json::Object& object = *value.as_object();
        for (std::size_t i = 0; i < object.size(); ++i) visit(object[i].value, member(node, i, object[i].key));
        return;
      }
      case json::Value::Kind::Array: {
        const json::Array& array = *value.as_array();
        const std::uint32_t child = elements(node);
        *table.nodes_[child].total += array.size();
        for (const json::Value& element : array) visit(element, child);
        return;
      }
      case json::Value::Kind::Null:
        data(node).record(ValueType::Null, "null");
        return;
      case json::Value::Kind::Bool:
        data(node).record(ValueType::Boolean, std::get<bool>(value.data) ? "true" : "false");
        return;
      case json::Value::Kind::String:
        data(node).record_text(ValueType::String, *value.as_string(), scratch);
        return;
      case json::Value::Kind::U64:
      case json::Value::Kind::I64:
      case json::Value::Kind::F64: {
        FieldData& d = data(node);
        if (!d.takes_samples()) {
          d.record_type(ValueType::Number);
          return;
        }
        scratch.clear();
        json::write_compact(scratch, value);
        d.record(ValueType::Number, scratch);
        return;
      }
    }
  }
};

void collect_leaf_fields(const json::Value& value, std::string_view path, JsonFieldTable& table) {
  JsonFieldTable::Walk walk{table, {}};
  walk.visit(value, walk.add_node(NONE, std::string(path)));
}

std::vector<std::pair<std::string, const FieldData*>> JsonFieldTable::fields() const {
  std::vector<std::pair<std::string, const FieldData*>> out;
  out.reserve(data_by_path_.size());
  for (const auto& [path, index] : data_by_path_) out.emplace_back(path, &data_[index]);
  return out;
}

// ---- Summaries ----------------------------------------------------------------

std::optional<std::string_view> nearest_array_path(std::string_view path) {
  const std::size_t at = path.rfind("[*]");
  if (at == std::string_view::npos) return std::nullopt;
  return path.substr(0, at + 3);
}

namespace {

FieldSummary summary_base(std::string path, const FieldData& data) {
  FieldSummary s;
  s.path = std::move(path);
  for (std::size_t t = 0; t < VALUE_TYPE_COUNT; ++t)
    if (data.type_counts[t] > 0) s.types.emplace_back(type_name(static_cast<ValueType>(t)));
  s.cardinality = data.distinct_values.size();
  s.samples = data.samples;
  return s;
}

}  // namespace

FieldSummary json_field_summary(const std::string& path, const FieldData& data, const ElementTotals& totals) {
  FieldSummary s = summary_base(path, data);
  s.present_in_pct = 1.0f;
  // The nearest "[*]" normally names an array the walk met. A key that
  // itself holds "[*]" forges one that no array made; the presence is then
  // measured against the nearest array that does exist, if any.
  std::string_view prefix = path;
  while (const std::optional<std::string_view> a = nearest_array_path(prefix)) {
    if (const auto it = totals.find(*a); it != totals.end()) {
      if (it->second > 0)
        s.present_in_pct = std::min(1.0f, static_cast<float>(data.count) / static_cast<float>(it->second));
      break;
    }
    prefix = a->substr(0, a->size() - 3);
  }
  return s;
}

FieldSummary slot_field_summary(std::size_t position, const FieldData& data, std::uint64_t entry_count) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, position).ptr;
  FieldSummary s = summary_base("slot[" + std::string(digits, end) + "]", data);
  s.present_in_pct = static_cast<float>(data.count) / static_cast<float>(entry_count);
  return s;
}

std::optional<std::string> pipeline_selector(const std::vector<FieldSummary>& fields) {
  std::set<std::string_view> arrays;
  for (const FieldSummary& f : fields)
    if (const auto a = nearest_array_path(f.path)) arrays.insert(*a);
  if (arrays.empty()) return std::nullopt;
  std::string_view shortest = *arrays.begin();
  for (std::string_view a : arrays)
    if (a.size() < shortest.size()) shortest = a;
  if (shortest == "$[*]") return std::nullopt;
  if (shortest.starts_with('$')) shortest.remove_prefix(1);
  std::string selector;
  for (std::size_t i = 0; i < shortest.size();) {
    if (shortest.substr(i).starts_with("[*]")) {
      selector += "[]";
      i += 3;
    } else {
      selector += shortest[i++];
    }
  }
  return selector;
}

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
