#include "report/cost_preview.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "base/columns.h"
#include "base/hash.h"
#include "base/numbers.h"
#include "base/text.h"
#include "json/value.h"
#include "json/writer.h"

namespace morvane {
namespace {

constexpr std::string_view NUMERIC_OFFSETS_NOTE = "numeric offsets (visual noise)";
constexpr std::string_view SINGLETONS = "(singletons)";
constexpr std::string_view OUTLIERS = "(outliers)";
constexpr std::string_view SINGLE_OBJECT_WARNING =
    "The root is a single JSON object \u2014 cost preview is not useful without a path selector.\n"
    "Run `--discover` first to identify the array field, then:\n"
    "morvane --cost-preview '.ARRAY_FIELD[]' FILE";

// More than 10000 estimated tokens with more than nine tenths of the bytes in
// objects that occur once: the root was one big object and no path selector
// was given.
constexpr std::uint64_t WARNING_MIN_TOKENS = 10000;
constexpr float WARNING_MIN_SHARE = 0.9f;
constexpr float NOISE_MIN_PCT = 20.0f;

std::uint64_t tokens_of(std::uint64_t bytes) { return bytes / 4 + (bytes % 4 != 0); }

std::uint64_t total_length(const std::vector<std::string>& texts) {
  std::uint64_t n = 0;
  for (const std::string& t : texts) n += t.size();
  return n;
}

std::uint64_t content_length(const std::vector<OutlierOutput>& items) {
  std::uint64_t n = 0;
  for (const OutlierOutput& o : items) n += o.content.size();
  return n;
}

// A list of offsets such as "[1, 2, 3]": brackets around ASCII digits,
// commas and spaces, after trimming.
bool is_numeric_offsets(std::string_view value) {
  const std::string_view v = text::trim(value);
  if (v.size() < 2 || v.front() != '[' || v.back() != ']') return false;
  return std::all_of(v.begin() + 1, v.end() - 1, [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == ' '; });
}

void measure(const AlgorithmResults::Grouped& r, CostMeasure& m) {
  for (const GroupOutput& g : r.groups) m.add_group(g);
  m.add_outliers(content_length(r.outliers));
  m.add_if_positive(OUTLIERS, m.outlier_bytes());
}

void measure(const AlgorithmResults::OutlierFocused& r, CostMeasure& m) {
  m.add_if_positive("common_features", total_length(r.baseline.common_features));
  m.add_if_positive("content", content_length(r.outliers));
}

void measure(const AlgorithmResults::SchemaGrouped& r, CostMeasure& m) {
  for (const SchemaGroupOutput& g : r.schemas)
    for (const auto& [key, values] : g.sample_values) m.add(key, total_length(values));
  m.add_if_positive(OUTLIERS, content_length(r.outliers));
}

void measure(const AlgorithmResults::PathGrouped& r, CostMeasure& m) {
  std::string path;
  for (const PathPatternOutput& p : r.patterns) {
    const std::string_view first = p.paths.empty() ? std::string_view("$") : p.paths.front();
    for (const auto& [key, values] : p.sample_values) {
      path.assign(first).append(".").append(key);
      CostMeasure::FieldSize& size = m.add(path, total_length(values));
      if (!values.empty() && std::all_of(values.begin(), values.end(), is_numeric_offsets)) size.numeric_offsets = true;
    }
  }
  m.add_if_positive(SINGLETONS, content_length(r.singletons));
}

bool is_pseudo_field(std::string_view path) { return !path.empty() && path.front() == '(' && path.back() == ')'; }

constexpr std::string_view ELEMENTS = "$[*]";  // the elements of the top-level array

// Whether every key of a del argument (".user.email") is one identifier, so
// that the pipeline reads it back as the keys it was made of.
bool keys_are_identifiers(std::string_view arg) {
  for (std::string_view rest = arg.substr(1);;) {
    const std::size_t dot = rest.find('.');
    if (!text::is_identifier(rest.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    rest.remove_prefix(dot + 1);
  }
}

// Whether the del argument of a path_grouped field removes the key it was
// measured under. The field's path is a pattern's first path, a dot and a
// key of the pattern's samples, so the key "a.b" gives the path of the
// nested keys a and b: only the patterns tell them apart. The argument ends
// in that key, which must then be one identifier, unless it stops at an
// inner array of the first path. One pattern that measures the path under
// such a key is enough: the argument then removes that field.
bool del_names_field(const AlgorithmResults::PathGrouped& r, std::string_view path) {
  for (const PathPatternOutput& p : r.patterns) {
    const std::string_view first = p.paths.empty() ? std::string_view("$") : p.paths.front();
    if (path.size() <= first.size() || !path.starts_with(first) || path[first.size()] != '.') continue;
    const std::string_view key = path.substr(first.size() + 1);
    if (std::none_of(p.sample_values.begin(), p.sample_values.end(), [&](const auto& kv) { return kv.first == key; }))
      continue;
    if (first.find("[*]", ELEMENTS.size()) != std::string_view::npos || text::is_identifier(key)) return true;
  }
  return false;
}

// The whole number nearest to the exact value of `x`, an exact half going to
// the even neighbour (std::to_chars rounds the exact binary value).
void append_no_decimals(std::string& out, float x) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 0);
  out.append(buf, r.ptr);
}

}  // namespace

std::optional<std::string> path_to_del_arg(std::string_view path) {
  if (!path.starts_with(ELEMENTS) || path == ELEMENTS) return std::nullopt;
  std::string_view rest = path.substr(ELEMENTS.size());
  if (rest.starts_with('.')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  if (const std::size_t inner = rest.find("[*]"); inner != std::string_view::npos) {
    rest = rest.substr(0, inner);
    while (rest.ends_with('.')) rest.remove_suffix(1);
    if (rest.empty()) return std::nullopt;
  }
  std::string arg = ".";
  arg += rest;
  return arg;
}

CostMeasure::FieldSize& CostMeasure::add(std::string_view path, std::uint64_t bytes) {
  auto it = sizes_.find(path);
  if (it == sizes_.end()) it = sizes_.emplace(std::string(path), FieldSize{}).first;
  it->second.bytes += bytes;
  return it->second;
}

void CostMeasure::add_group(const GroupOutput& group) {
  add("pattern", group.pattern.size());
  for (const SampleEntry& s : group.samples) {
    add("content", s.content.size());
    for (const auto& [key, values] : s.variable_values) add(key, total_length(values));
  }
}

CostPreviewOutput cost_preview(const AnalysisOutput& output, CostMeasure m) {
  std::visit([&](const auto& layout) { measure(layout, m); }, output.results.layout);

  std::uint64_t total = 0;
  for (const auto& [path, size] : m.sizes()) total += size.bytes;

  CostPreviewOutput report;
  report.estimated_tokens = tokens_of(total);
  report.fields.reserve(m.sizes().size());
  for (const auto& [path, size] : m.sizes()) {
    FieldCost& f = report.fields.emplace_back();
    f.path = path;
    f.tokens = tokens_of(size.bytes);
    f.pct = total == 0 ? 0.0f : static_cast<float>(size.bytes) / static_cast<float>(total) * 100.0f;
    if (size.numeric_offsets) f.note = std::string(NUMERIC_OFFSETS_NOTE);
  }
  std::sort(report.fields.begin(), report.fields.end(), [](const FieldCost& a, const FieldCost& b) {
    if (a.tokens != b.tokens) return a.tokens > b.tokens;
    return a.path < b.path;
  });

  if (report.estimated_tokens > WARNING_MIN_TOKENS) {
    const auto singletons = m.sizes().find(SINGLETONS);
    const std::uint64_t single_bytes = singletons == m.sizes().end() ? 0 : singletons->second.bytes;
    if (static_cast<float>(single_bytes) / static_cast<float>(total) > WARNING_MIN_SHARE)
      report.warning = std::string(SINGLE_OBJECT_WARNING);
  }

  // A schema group's field is one bare key, which gives a del argument only
  // when it begins with "$[*]", and no path can write such a key: only
  // path_grouped results make a suggestion.
  const auto* patterns = std::get_if<AlgorithmResults::PathGrouped>(&output.results.layout);
  if (patterns && !report.warning) {
    std::vector<std::string> args;
    std::unordered_set<std::string, hash::TextHash, std::equal_to<>> taken;
    std::uint64_t candidate_tokens = 0;
    for (const FieldCost& f : report.fields) {
      if (!(f.pct > NOISE_MIN_PCT) || is_pseudo_field(f.path)) continue;
      candidate_tokens += f.tokens;
      std::optional<std::string> arg = path_to_del_arg(f.path);
      if (!arg || !keys_are_identifiers(*arg) || !del_names_field(*patterns, f.path)) continue;
      if (taken.insert(*arg).second) args.push_back(std::move(*arg));
    }
    if (!args.empty()) {
      std::string s = "del(";
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) s += ", ";
        s += args[i];
      }
      s += ") \u2192 ~";
      append_u64(s, saturating_sub(report.estimated_tokens, candidate_tokens));
      s += " tokens";
      report.suggestion = std::move(s);
    }
  }
  return report;
}

std::string CostPreviewOutput::to_markdown() const {
  std::string out;
  if (warning) {
    out += "\u26A0  ";
    out += *warning;
    out += "\n\n";
  }
  out += "Estimated output: ~";
  append_u64(out, estimated_tokens);
  out += " tokens\n";
  for (int i = 0; i < 40; ++i) out += "\u2500";
  out += "\n";
  if (fields.empty()) {
    out += "No fields found.\n";
  } else {
    std::size_t width = 4;
    for (const FieldCost& f : fields) width = std::max(width, f.path.size());
    std::string number;
    for (const FieldCost& f : fields) {
      append_left(out, f.path, width);
      out += "  ";
      number.clear();
      append_u64(number, f.tokens);
      append_right(out, number, 6);
      out += " tokens  (";
      number.clear();
      append_no_decimals(number, f.pct);
      append_right(out, number, 3);
      out += "%)";
      if (f.note) {
        out += "  \u2190 ";
        out += *f.note;
      } else if (f.pct > NOISE_MIN_PCT) {
        out += "  \u2190 noise candidate";
      }
      out += "\n";
    }
  }
  if (suggestion) {
    out += "Suggested: ";
    out += *suggestion;
    out += "\n";
  }
  return out;
}

std::string to_json(const CostPreviewOutput& report) {
  std::string out;
  json::Writer w(out, true);
  w.begin_object();
  w.key("estimated_tokens");
  w.u64(report.estimated_tokens);
  w.key("fields");
  w.begin_array();
  for (const FieldCost& f : report.fields) {
    w.begin_object();
    w.key("path");
    w.string(f.path);
    w.key("tokens");
    w.u64(f.tokens);
    w.key("pct");
    w.f32(f.pct);
    if (f.note) {
      w.key("note");
      w.string(*f.note);
    }
    w.end_object();
  }
  w.end_array();
  if (report.suggestion) {
    w.key("suggestion");
    w.string(*report.suggestion);
  }
  if (report.warning) {
    w.key("warning");
    w.string(*report.warning);
  }
  w.end_object();
  return out;
}

}  // namespace morvane
