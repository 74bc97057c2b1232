/*
 * Renders the result document as Markdown: a headline with the entry count, the size of the
 * layout's main list and the algorithm, an optional hint to add a top stage, then a section for
 * the layout chosen by the append_layout overloads through std::visit. facts_of supplies each
 * layout's main count, its unit word and whether the hint may appear. Helpers format numbers, code
 * blocks, backtick-quoted value lists and outlier blocks; format_line_range, backtick_quote and
 * distinct_samples sit outside the unnamed namespace, for use beyond this file.
 */
#include "report/markdown.h"
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace morvane {
namespace {

// 1234567 -> "1,234,567".
void append_thousands(std::string& out, std::uint64_t n) {
  // 24 bytes hold the 20 digits of the largest 64-bit value, so to_chars has room for any n.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  const std::size_t digits = static_cast<std::size_t>(r.ptr - buf);
  for (std::size_t i = 0; i < digits; ++i) {
    // A comma goes before each digit that leaves a multiple of three digits after it: for 1234567,
    // with 7 digits, before i = 1 (6 remain) and i = 4 (3 remain).
    if (i > 0 && (digits - i) % 3 == 0) out.push_back(',');
    out.push_back(buf[i]);
  }
}

void append_joined(std::string& out, const std::vector<std::string>& values) {
  bool first = true;
  for (const std::string& v : values) {
    if (!first) out += ", ";
    first = false;
    out += v;
  }
}

// The caller's fence_open carries any heading and the opening fence, while the closing fence
// always follows the content on its own line.
void append_code_block(std::string& out, std::string_view fence_open, std::string_view content) {
  out += fence_open;
  out += content;
  out += "\n```\n";
}

void append_sample_values(std::string& out, const TextListMap& sample_values) {
  // A map that is not empty but has only empty lists still prints the heading, with no items under
  // it.
  if (sample_values.empty()) return;
  out += "**Sample values**:\n";
  for (const auto& [key, values] : sample_values) {
    if (values.empty()) continue;
    out += "- `";
    out += key;
    out += "`: ";
    append_joined(out, backtick_quote(values));
    out += "\n";
  }
  out += "\n";
}

void append_outlier_block(std::string& out, const OutlierOutput& o) {
  out += "### ";
  out += o.id;
  out += " (Line ";
  append_u64(out, o.line_number);
  out += ")\n\n- **Reason**: ";
  out += o.reason;
  out += "\n- **Score**: ";
  append_fixed(out, o.score, 6);
  out += "\n\n```\n";
  out += o.content;
  out += "\n```\n\n";
}

// Three ranges at most are listed; when there are more, the lines of all ranges are summed, so
// ranges 1-2, 5, 8-10 and 20-21 show the first three and "8 total lines".
void append_group(std::string& out, const GroupOutput& g, bool with_pattern) {
  out += "### ";
  out += g.name;
  out += " (";
  append_u64(out, g.count);
  out += " entries, ";
  append_fixed(out, g.percentage, 1);
  out += "%)\n\n";
  if (with_pattern) {
    out += "**Pattern**:\n```\n";
    out += g.pattern;
    out += "\n```\n\n";
  }
  if (!g.line_ranges.empty()) {
    out += "**Line ranges**: ";
    const std::size_t shown = std::min<std::size_t>(3, g.line_ranges.size());
    for (std::size_t i = 0; i < shown; ++i) {
      if (i > 0) out += ", ";
      out += format_line_range(g.line_ranges[i].first, g.line_ranges[i].second);
    }
    if (g.line_ranges.size() > 3) {
      std::uint64_t total = 0;
      for (const auto& [start, end] : g.line_ranges) total += end - start + 1;
      out += "  (\u2026 ";
      append_u64(out, total);
      out += " total lines)";
    }
    out += "\n\n";
  }
  if (!g.samples.empty()) {
    // Samples are compared by content only, so samples that differ in line numbers or variables
    // still count as one.
    const std::vector<const SampleEntry*> distinct = distinct_samples(g.samples);
    if (distinct.size() == 1) {
      const SampleEntry& s = *distinct.front();
      append_code_block(out, "**Sample entry**:\n```\n", s.content);
      // The samples show all the entries only when there are as many.
      if (g.samples.size() > 1) {
        out += "  (all ";
        // The "entries identical" wording is used only when the samples number as many as the
        // group's entries; otherwise only the samples are claimed to match.
        if (g.count == g.samples.size()) {
          append_u64(out, g.count);
          out += " entries identical)\n";
        } else {
          append_u64(out, g.samples.size());
          out += " samples identical)\n";
        }
      }
      // Variable values are shown only in the one-distinct case, and from the first such sample; a
      // key with a single value is marked constant.
      if (!s.variable_values.empty()) {
        out += "\n**Variable values**:\n";
        for (const auto& [key, values] : s.variable_values) {
          out += "- `";
          out += key;
          out += "`: ";
          append_joined(out, backtick_quote(values));
          if (values.size() == 1) out += " (constant)";
          out += "\n";
        }
      }
    } else {
      out += "**Sample entries**:\n\n";
      // At most three distinct samples are printed, and the rest are counted after them.
      for (std::size_t k = 0; k < distinct.size() && k < 3; ++k) {
        out += "*Sample ";
        append_u64(out, k + 1);
        out += "*:\n```\n";
        out += distinct[k]->content;
        out += "\n```\n\n";
      }
      if (distinct.size() > 3) {
        out += "  (+ ";
        append_u64(out, distinct.size() - 3);
        out += " more distinct)\n";
      }
    }
  }
  out += "\n";
}

void append_layout(std::string& out, const AnalysisOutput& doc, const AlgorithmResults::Grouped& r) {
  out += "## Pattern Groups\n\n";
  // Groups built under the algorithm edit_distance_clustering are shown without their pattern
  // block; the groups of every other algorithm show it.
  const bool with_pattern = doc.metadata.algorithm != "edit_distance_clustering";
  for (const GroupOutput& g : r.groups) append_group(out, g, with_pattern);
  if (!r.outliers.empty()) {
    out += "## Outliers\n\nRare patterns that appear only once:\n\n";
    for (const OutlierOutput& o : r.outliers) append_outlier_block(out, o);
  }
}

void append_layout(std::string& out, const AnalysisOutput&, const AlgorithmResults::OutlierFocused& r) {
  const BaselineOutput& b = r.baseline;
  out += "## Baseline\n\n";
  out += b.description;
  out += "\n\n- **Normal entries**: ";
  append_u64(out, b.normal_count);
  out += " (";
  append_fixed(out, b.normal_percentage, 1);
  out += "%)\n";
  if (!b.common_features.empty()) {
    out += "\n**Common features**:\n";
    for (const std::string& f : b.common_features) {
      out += "- `";
      out += f;
      out += "`\n";
    }
  }
  if (b.threshold) {
    out += "\n**Outlier detection**:\n- Threshold: ";
    append_fixed(out, b.threshold->value, 6);
    out += b.threshold->auto_detected ? " (auto-detected for bottom ~5%)\n" : " (user-specified)\n";
    if (const auto& s = b.threshold->score_stats) {
      out += "- Score range: ";
      append_fixed(out, s->min, 6);
      out += " to ";
      append_fixed(out, s->max, 6);
      out += " (mean: ";
      append_fixed(out, s->mean, 6);
      out += ", median: ";
      append_fixed(out, s->median, 6);
      out += ")\n";
    }
  }
  out += "\n## Outliers\n\n";
  // An empty outlier list ends the section with a message instead of a count.
  if (r.outliers.empty()) {
    out += "No outliers detected.\n\n";
    return;
  }
  append_u64(out, r.outliers.size());
  out += " entries with unusual patterns:\n\n";
  for (const OutlierOutput& o : r.outliers) append_outlier_block(out, o);
}

void append_layout(std::string& out, const AnalysisOutput&, const AlgorithmResults::SchemaGrouped& r) {
  out += "## Schema Groups\n\n";
  for (const SchemaGroupOutput& s : r.schemas) {
    out += "### ";
    out += s.name;
    out += " (";
    append_u64(out, s.count);
    out += " entries, ";
    append_fixed(out, s.percentage, 1);
    out += "%)\n\n**Schema**:\n```\n";
    out += s.schema_description;
    out += "\n```\n\n";
    append_sample_values(out, s.sample_values);
  }
  if (r.outliers.empty()) return;
  out += "## Outliers\n\n";
  append_u64(out, r.outliers.size());
  out += " entries with unique schemas:\n\n";
  for (const OutlierOutput& o : r.outliers) {
    out += "### ";
    out += o.id;
    // In this layout the outlier's line_number is shown as an entry number, and its content is
    // fenced as JSON.
    out += " (Entry ";
    append_u64(out, o.line_number);
    out += ")\n\n- **Reason**: ";
    out += o.reason;
    out += "\n\n```json\n";
    out += o.content;
    out += "\n```\n\n";
  }
}

void append_layout(std::string& out, const AnalysisOutput&, const AlgorithmResults::PathGrouped& r) {
  out += "## Subtree Patterns\n\n";
  // The message stands in for an empty pattern list, but singletons are still listed after it.
  if (r.patterns.empty()) out += "No repeated structural patterns found.\n\n";
  for (const PathPatternOutput& p : r.patterns) {
    out += "### Pattern ";
    out += p.id;
    out += " (";
    append_u64(out, p.count);
    out += " objects, ";
    append_fixed(out, p.percentage, 1);
    out += "%)\n\n**Schema**:\n```\n";
    out += p.schema_description;
    out += "\n```\n\n**Appears at**:\n";
    for (const std::string& path : p.paths) {
      out += "- `";
      out += path;
      out += "`\n";
    }
    out += "\n";
    append_sample_values(out, p.sample_values);
  }
  if (r.singletons.empty()) return;
  out += "## Singletons\n\nObjects with a unique schema (appeared only once):\n\n";
  // Singletons show only their id and reason, not their content.
  for (const OutlierOutput& s : r.singletons) {
    out += "- **";
    out += s.id;
    out += "**: ";
    out += s.reason;
    out += "\n";
  }
  out += "\n";
}

// main_count is the size of the same list that apply_top cuts for each layout, and unit is the
// singular word the headline counts it in.
struct LayoutFacts {
  std::size_t main_count;
  std::string_view unit;
  bool hint_allowed;
};

LayoutFacts facts_of(const AlgorithmResults& results) {
  struct Visitor {
    LayoutFacts operator()(const AlgorithmResults::Grouped& r) const { return {r.groups.size(), "group", true}; }
    LayoutFacts operator()(const AlgorithmResults::OutlierFocused& r) const {
      // The outlier layout never gets the top hint.
      return {r.outliers.size(), "outlier", false};
    }
    LayoutFacts operator()(const AlgorithmResults::SchemaGrouped& r) const {
      return {r.schemas.size(), "schema", true};
    }
    LayoutFacts operator()(const AlgorithmResults::PathGrouped& r) const {
      return {r.patterns.size(), "pattern", true};
    }
  };
  return std::visit(Visitor{}, results.layout);
}

}  // namespace

// A range of one line prints as its single number, so (7, 7) gives "7" and (3, 9) gives "3-9".
std::string format_line_range(std::uint64_t start, std::uint64_t end) {
  std::string out;
  append_u64(out, start);
  if (start != end) {
    out.push_back('-');
    append_u64(out, end);
  }
  return out;
}

std::vector<std::string> backtick_quote(const std::vector<std::string>& values) {
  std::vector<std::string> quoted;
  quoted.reserve(values.size());
  for (const std::string& v : values) quoted.push_back("`" + v + "`");
  return quoted;
}

// The first sample of each content is kept in input order; the returned pointers, and the views in
// seen, point into samples, which must outlive the result.
std::vector<const SampleEntry*> distinct_samples(const std::vector<SampleEntry>& samples) {
  std::vector<const SampleEntry*> distinct;
  std::unordered_set<std::string_view> seen;
  for (const SampleEntry& s : samples) {
    if (seen.insert(s.content).second) distinct.push_back(&s);
  }
  return distinct;
}

std::string MarkdownFormatter::format(const AnalysisOutput& output) {
  const AnalysisMetadata& meta = output.metadata;
  const LayoutFacts facts = facts_of(output.results);
  std::string out = "# morvane output\n\n";
  append_thousands(out, meta.total_entries);
  out += meta.total_entries == 1 ? " entry \u2192 " : " entries \u2192 ";
  append_u64(out, facts.main_count);
  out += " ";
  out += facts.unit;
  // The unit takes an s for every count other than 1, so an empty list reads "0 groups".
  if (facts.main_count != 1) out += "s";
  out += "  (";
  out += meta.algorithm;
  out += ")";
  // The budget note appears only when the budget was applied and its line count is known.
  if (meta.budget_applied.value_or(false) && meta.budget_lines) {
    out += "  [budget: ";
    append_u64(out, *meta.budget_lines);
    out += " lines]";
  }
  out += "\n\n";
  // The hint names a `top` stage; a document whose algorithm already mentions
  // one does not repeat it.
  if (facts.hint_allowed && facts.main_count > 30 && meta.algorithm.find("top(") == std::string::npos) {
    out += "> ";
    append_u64(out, facts.main_count);
    out += " groups; consider adding `| top(20)` to your pipeline\n\n";
  }
  std::visit([&](const auto& layout) { append_layout(out, output, layout); }, output.results.layout);
  return out;
}

}  // namespace morvane
