#include "discover/discover.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discover/field_data.h"
#include "discover/field_summary.h"
#include "discover/field_table.h"
#include "input/entry.h"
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

// The fields of the entries' first-line word positions, gathered one entry
// at a time. It is the scan's sink: the scan only lists a line's words, and
// they are then counted in the fields of their slots in one short loop,
// which keeps the table lookups out of the scan's own loop.
class SlotWalk {
 public:
  // For the entries of `input`.
  explicit SlotWalk(std::string_view input) : input_end_(input.data() + input.size()) {}

  void add(std::string_view first_line) {
    ++entry_count_;
    // An equal line gives equal words, each already among its slot's
    // distinct values (or the slot is full): only their types count.
    if (first_line == previous_) {
      for (std::size_t i = 0; i < words_.size(); ++i) slots_[i].record_type(words_[i].type);
      return;
    }
    previous_ = first_line;
    words_.clear();
    token_scan::scan<true>(first_line, *this);
    if (words_.size() > slots_.size()) slots_.resize(words_.size());
    FieldData* slot = slots_.data();
    for (const Word& w : words_) (slot++)->record_text(w.type, w.text, scratch_, input_end_);
  }

  // The report; each slot's observations are freed once summarized.
  DiscoverOutput report(std::string_view format) && {
    DiscoverOutput report;
    report.format = std::string(format);
    report.entry_count = entry_count_;
    report.fields.reserve(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i)
      report.fields.push_back(slot_field_summary(i, std::move(slots_[i]), entry_count_));
    return report;
  }

  // The scan's sink.
  void text(TokenKind kind, std::string_view text) { words_.push_back({slot_type(kind), text}); }
  void separator(token_scan::Cut, const char*) {}

 private:
  const char* input_end_;
  std::vector<FieldData> slots_;
  std::string scratch_;
  std::uint64_t entry_count_ = 0;
  struct Word {
    ValueType type;
    std::string_view text;
  };
  // The last first line scanned, and its words by position.
  std::string_view previous_;
  std::vector<Word> words_;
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
  const std::vector<std::pair<std::string, FieldData*>> fields = table.fields();
  report.fields.reserve(fields.size());
  for (const auto& [path, data] : fields)
    report.fields.push_back(json_field_summary(path, std::move(*data), table.element_totals()));
  report.selection = pipeline_selector(table.leaf_arrays());
  return report;
}

}  // namespace

Result<DiscoverOutput> discover(std::string_view input, const InputFormat& input_format) {
  auto parser = entry_parser_for(input_format);
  if (!parser.ok()) return std::move(parser).take_error();
  if (!parser.value()) return discover_json(input);
  const EntryParser& entry_parser = *parser.value();
  SlotWalk walk(input);
  entry_parser.for_each_entry(input, [&walk](Entry&& entry) { walk.add(entry.line(0)); });
  return std::move(walk).report(entry_parser.mode == ParseMode::Line ? "line" : "block");
}

}  // namespace morvane
