#include "discover/report.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/columns.h"
#include "base/numbers.h"
#include "json/value.h"
#include "json/writer.h"

namespace morvane {

std::vector<std::string> double_quote_samples(const std::vector<std::string>& samples) {
  std::vector<std::string> out;
  out.reserve(samples.size());
  for (const std::string& s : samples) out.push_back("\"" + s + "\"");
  return out;
}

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
  const std::optional<std::string>& selector = selection.selector;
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
