#include "discover/report.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/columns.h"
#include "base/huge_pages.h"
#include "base/numbers.h"
#include "json/value.h"
#include "json/writer.h"

namespace morvane {

namespace {

// The names of `types` joined by ", ".
std::string types_text(TypeSet types) {
  std::string out;
  for (std::size_t t = 0; t < VALUE_TYPE_COUNT; ++t) {
    if ((types & type_bit(static_cast<ValueType>(t))) == 0) continue;
    if (!out.empty()) out += ", ";
    out += type_name(static_cast<ValueType>(t));
  }
  return out;
}

// About the size of the JSON form, on the high side, so that the text goes
// into one string reserved ahead rather than one that regrows: a line of
// many words gives a report far larger than its input, and each regrowth
// copies what was written and takes fresh pages. Too high costs only
// address space that is never touched; too low, one regrowth more.
std::size_t json_size(const DiscoverOutput& report) {
  // A field's keys, punctuation, indentation and figures; each type and
  // sample adds a line of its own.
  constexpr std::size_t FIELD = 192;
  constexpr std::size_t LINE = 24;
  std::size_t size = FIELD + report.format.size();
  for (const FieldSummary& f : report.fields) {
    size += FIELD + f.path.size() + LINE * static_cast<std::size_t>(std::popcount(f.types));
    for (const std::string_view sample : f.samples) size += LINE + sample.size();
  }
  return size;
}

}  // namespace

std::string DiscoverOutput::to_markdown() const {
  const std::optional<std::string>& selector = selection.selector;
  std::string out = "Format: " + format + "  |  Entries: ";
  append_u64(out, entry_count);
  if (format == "json" && entry_count == 1 && selector) out += "  (root object \u2014 use path selector below)";
  out += "\n";
  if (fields.empty()) {
    out += "No fields found.\n";
    return out;
  }

  std::size_t path_width = 4;
  std::size_t types_width = 5;
  for (const FieldSummary& f : fields) {
    path_width = std::max(path_width, f.path.size());
    types_width = std::max(types_width, types_text(f.types).size());
  }

  append_left(out, "Path", path_width);
  out += "  ";
  append_left(out, "Types", types_width);
  out += "  Cardinality  Samples\n";
  out.append(path_width + types_width + 30, '-');
  out += "\n";
  std::string number;
  for (const FieldSummary& f : fields) {
    append_left(out, f.path, path_width);
    out += "  ";
    append_left(out, types_text(f.types), types_width);
    out += "  ";
    number.clear();
    append_u64(number, f.cardinality);
    append_right(out, number, 11);
    out += "  ";
    std::size_t samples = 0;
    for (const std::string_view sample : f.samples) {
      if (samples++ > 0) out += ", ";
      out += '"';
      out += sample;
      out += '"';
    }
    if (f.cardinality > samples) out += ", \u2026";
    out += "\n";
  }

  // Fields in arrays that no path can name get no line: neither a selector
  // nor the text that none is needed would be true.
  if (format == "json" && !selection.unnamed) {
    out += "\nPipeline selector: ";
    out += selector ? *selector : "(top-level array \u2014 no path selection needed; use verbs directly)";
    out += "\n";
  }
  return out;
}

std::string to_json(const DiscoverOutput& report) {
  std::string out;
  out.reserve(json_size(report));
  advise_huge_pages(out.data(), out.capacity());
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
    for (std::size_t t = 0; t < VALUE_TYPE_COUNT; ++t)
      if ((f.types & type_bit(static_cast<ValueType>(t))) != 0) w.string(type_name(static_cast<ValueType>(t)));
    w.end_array();
    w.key("cardinality");
    w.u64(f.cardinality);
    w.key("samples");
    w.begin_array();
    for (const std::string_view s : f.samples) w.string(s);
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
