/*
 * Writes an AnalysisOutput as indented JSON and holds the helpers the builders share, plus two
 * edits made on a whole document. to_json writes metadata, summary and results in that order.
 * write_results picks the writer for whichever layout the results variant holds, and each writer
 * emits one object per item through write_list. make_id, percentage, first_line_numbers and
 * line_ranges give the ids, shares and line spans the builders put into items. apply_top and
 * apply_label change a document in place, and apply_top marks the metadata when it drops items.
 */
#include "report/document.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

#include "json/writer.h"

namespace morvane {
namespace {

// ---- JSON form of the document ---------------------------------------------

template <class Item, class WriteItem>
void write_list(json::Writer& w, const std::vector<Item>& items, WriteItem write_item) {
  // Writes each item through the writer passed in, so every list in the document shares one array
  // shape.
  w.begin_array();
  for (const Item& item : items) write_item(w, item);
  w.end_array();
}

void write_texts(json::Writer& w, const std::vector<std::string>& texts) {
  w.begin_array();
  for (const std::string& t : texts) w.string(t);
  w.end_array();
}

void write_sizes(json::Writer& w, const std::vector<std::uint64_t>& sizes) {
  w.begin_array();
  for (std::uint64_t n : sizes) w.u64(n);
  w.end_array();
}

void write_text_lists(json::Writer& w, const TextListMap& map) {
  w.begin_object();
  // Keys come out in the map's own iteration order, and each key holds an array of strings.
  for (const auto& [key, texts] : map) {
    w.key(key);
    write_texts(w, texts);
  }
  w.end_object();
}

void write_metadata(json::Writer& w, const AnalysisMetadata& m) {
  w.begin_object();
  w.key("input_file");
  // input_file is always written, as null when absent. The two budget keys below are left out
  // entirely when unset.
  if (m.input_file) {
    w.string(*m.input_file);
  } else {
    w.null();
  }
  w.key("total_entries");
  w.u64(m.total_entries);
  w.key("algorithm");
  w.string(m.algorithm);
  w.key("reduction_ratio");
  w.f64(m.reduction_ratio);
  if (m.budget_lines) {
    w.key("budget_lines");
    w.u64(*m.budget_lines);
  }
  if (m.budget_applied) {
    w.key("budget_applied");
    w.boolean(*m.budget_applied);
  }
  w.end_object();
}

void write_summary(json::Writer& w, const AnalysisSummary& s) {
  w.begin_object();
  w.key("unique_patterns");
  w.u64(s.unique_patterns);
  w.key("outliers");
  w.u64(s.outliers);
  w.key("largest_cluster");
  w.u64(s.largest_cluster);
  w.end_object();
}

void write_sample(json::Writer& w, const SampleEntry& s) {
  w.begin_object();
  w.key("content");
  w.string(s.content);
  w.key("line_numbers");
  write_sizes(w, s.line_numbers);
  w.key("variable_values");
  write_text_lists(w, s.variable_values);
  w.end_object();
}

void write_group(json::Writer& w, const GroupOutput& g) {
  w.begin_object();
  w.key("id");
  w.string(g.id);
  w.key("name");
  w.string(g.name);
  w.key("pattern");
  w.string(g.pattern);
  w.key("count");
  w.u64(g.count);
  w.key("percentage");
  w.f64(g.percentage);
  w.key("samples");
  write_list(w, g.samples, write_sample);
  w.key("line_ranges");
  w.begin_array();
  // Each range is a two-element array; both ends are included, as line_ranges builds them.
  for (const auto& [start, end] : g.line_ranges) {
    w.begin_array();
    w.u64(start);
    w.u64(end);
    w.end_array();
  }
  w.end_array();
  w.end_object();
}

void write_outlier(json::Writer& w, const OutlierOutput& o) {
  w.begin_object();
  w.key("id");
  w.string(o.id);
  w.key("content");
  w.string(o.content);
  w.key("line_number");
  w.u64(o.line_number);
  w.key("reason");
  w.string(o.reason);
  w.key("score");
  w.f64(o.score);
  w.end_object();
}

void write_baseline(json::Writer& w, const BaselineOutput& b) {
  w.begin_object();
  w.key("description");
  w.string(b.description);
  w.key("normal_count");
  w.u64(b.normal_count);
  w.key("normal_percentage");
  w.f64(b.normal_percentage);
  w.key("common_features");
  write_texts(w, b.common_features);
  if (b.threshold) {
    const ThresholdInfo& t = *b.threshold;
    w.key("threshold");
    w.begin_object();
    w.key("value");
    w.f64(t.value);
    w.key("auto_detected");
    w.boolean(t.auto_detected);
    if (t.score_stats) {
      const ScoreStatsOutput& st = *t.score_stats;
      w.key("score_stats");
      w.begin_object();
      w.key("min");
      w.f64(st.min);
      w.key("max");
      w.f64(st.max);
      w.key("mean");
      w.f64(st.mean);
      w.key("median");
      w.f64(st.median);
      w.end_object();
    }
    w.end_object();
  }
  w.end_object();
}

void write_schema_group(json::Writer& w, const SchemaGroupOutput& g) {
  w.begin_object();
  w.key("id");
  w.string(g.id);
  w.key("name");
  w.string(g.name);
  w.key("schema_description");
  w.string(g.schema_description);
  w.key("fields");
  write_texts(w, g.fields);
  w.key("count");
  w.u64(g.count);
  w.key("percentage");
  w.f64(g.percentage);
  w.key("sample_values");
  write_text_lists(w, g.sample_values);
  w.key("entry_indices");
  write_sizes(w, g.entry_indices);
  w.end_object();
}

void write_path_pattern(json::Writer& w, const PathPatternOutput& p) {
  w.begin_object();
  w.key("id");
  w.string(p.id);
  w.key("schema_description");
  w.string(p.schema_description);
  w.key("fields");
  write_texts(w, p.fields);
  w.key("count");
  w.u64(p.count);
  w.key("percentage");
  w.f64(p.percentage);
  w.key("paths");
  write_texts(w, p.paths);
  w.key("sample_values");
  write_text_lists(w, p.sample_values);
  w.end_object();
}

void write_results(json::Writer& w, const AlgorithmResults& results) {
  w.begin_object();
  w.key("type");
  // The "type" string is written inside the visit so that it always matches the layout's own keys
  // that follow.
  std::visit(
      [&w](const auto& r) {
        using Layout = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<Layout, AlgorithmResults::Grouped>) {
          w.string("grouped");
          w.key("groups");
          write_list(w, r.groups, write_group);
          w.key("outliers");
          write_list(w, r.outliers, write_outlier);
        } else if constexpr (std::is_same_v<Layout, AlgorithmResults::OutlierFocused>) {
          w.string("outlier_focused");
          w.key("baseline");
          write_baseline(w, r.baseline);
          w.key("outliers");
          write_list(w, r.outliers, write_outlier);
        } else if constexpr (std::is_same_v<Layout, AlgorithmResults::SchemaGrouped>) {
          w.string("schema_grouped");
          w.key("schemas");
          write_list(w, r.schemas, write_schema_group);
          w.key("outliers");
          write_list(w, r.outliers, write_outlier);
        } else {
          // A new layout alternative fails to compile here instead of being written as
          // path_grouped. Singletons are OutlierOutput items, so they reuse write_outlier.
          static_assert(std::is_same_v<Layout, AlgorithmResults::PathGrouped>);
          w.string("path_grouped");
          w.key("patterns");
          write_list(w, r.patterns, write_path_pattern);
          w.key("singletons");
          write_list(w, r.singletons, write_outlier);
        }
      },
      results.layout);
  w.end_object();
}

// The first text listed under `field`, or nullptr when there is none.
const std::string* first_value(const TextListMap& map, const std::string& field) {
  // Only the first matching key counts. If that key lists no texts, the result is nullptr and no
  // later key is looked at.
  for (const auto& [key, texts] : map) {
    if (key == field) return texts.empty() ? nullptr : &texts.front();
  }
  return nullptr;
}

template <class Item>
void keep_first(std::vector<Item>& items, std::uint64_t n, AnalysisMetadata& metadata) {
  // budget_applied is set only when items are actually dropped, and is never set back to false.
  if (items.size() <= n) return;
  items.resize(static_cast<std::size_t>(n));
  metadata.budget_applied = true;
}

}  // namespace

std::string to_json(const AnalysisOutput& output) {
  std::string out;
  json::Writer w(out, /*indented=*/true);
  w.begin_object();
  w.key("metadata");
  write_metadata(w, output.metadata);
  w.key("summary");
  write_summary(w, output.summary);
  w.key("results");
  write_results(w, output.results);
  w.end_object();
  return out;
}

// ---- Shared builder rules -------------------------------------------------

std::string make_id(std::string_view prefix, std::size_t position) {
  // 24 characters hold the 20 digits of the largest 64-bit value. Example: make_id("group_", 12)
  // gives "group_12".
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, position).ptr;
  std::string id;
  id.reserve(prefix.size() + static_cast<std::size_t>(end - digits));
  id.append(prefix);
  id.append(digits, end);
  return id;
}

double percentage(std::uint64_t count, std::uint64_t total) {
  // An empty total gives 0 instead of dividing by zero. For example, 1 of 4 gives 25.
  if (total == 0) return 0.0;
  // Division first: 1 of 3 gives 33.33333333333333, not 33.333333333333336.
  const double share = static_cast<double>(count) / static_cast<double>(total);
  return share * 100.0;
}

std::vector<std::uint64_t> first_line_numbers(const std::vector<Entry>& entries,
                                              const std::vector<std::size_t>& positions) {
  std::vector<std::uint64_t> numbers;
  numbers.reserve(positions.size());
  for (std::size_t p : positions) {
    // Positions past the end of entries are skipped, so the result can be shorter than positions.
    if (p < entries.size()) numbers.push_back(entries[p].first_line_number());
  }
  return numbers;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> line_ranges(std::vector<std::uint64_t> numbers) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  // No numbers give no ranges. The code below may read numbers[0] only because this returns first.
  if (numbers.empty()) return ranges;
  // Members usually arrive in line order already.
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  // Members of a group are often far apart, giving nearly a range each, so
  // the ranges are counted first rather than grown.
  std::size_t runs = 1;
  // Counts one run plus one for each break, which is exactly the number of ranges pushed below.
  // Example: [5, 3, 4, 9, 9] sorts to [3, 4, 5, 9, 9] and gives (3, 5), (9, 9), (9, 9).
  for (std::size_t i = 1; i < numbers.size(); ++i) runs += numbers[i] != numbers[i - 1] + 1;
  ranges.reserve(runs);
  std::uint64_t start = numbers[0];
  std::uint64_t last = numbers[0];
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    // A repeated number is not "one more than the one before", so it starts a
    // new run as well. (At the largest value last + 1 wraps to 0, which no
    // later, larger-or-equal number equals.)
    if (numbers[i] == last + 1) {
      last = numbers[i];
      continue;
    }
    // A break closes the current run, and the current number starts the next one.
    ranges.emplace_back(start, last);
    start = last = numbers[i];
  }
  // The last run is never closed inside the loop, so it is always pushed here.
  ranges.emplace_back(start, last);
  return ranges;
}

// ---- Editing operations -----------------------------------------------------

void apply_top(AnalysisOutput& output, std::uint64_t n) {
  AnalysisMetadata& metadata = output.metadata;
  // Cuts only the layout's main list to its first n items: groups, outliers, schemas or patterns.
  // The grouped and schema outliers and the path singletons are left as they are. An n of 0
  // empties the main list.
  std::visit(
      [&](auto& r) {
        using Layout = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<Layout, AlgorithmResults::Grouped>) {
          keep_first(r.groups, n, metadata);
        } else if constexpr (std::is_same_v<Layout, AlgorithmResults::OutlierFocused>) {
          keep_first(r.outliers, n, metadata);
        } else if constexpr (std::is_same_v<Layout, AlgorithmResults::SchemaGrouped>) {
          keep_first(r.schemas, n, metadata);
        } else {
          keep_first(r.patterns, n, metadata);
        }
      },
      output.results.layout);
}

void apply_label(AnalysisOutput& output, const std::string& field) {
  // Only schema and path layouts are relabelled; other layouts pass through unchanged. An item
  // with no value under the field keeps its old name or description.
  if (auto* r = std::get_if<AlgorithmResults::SchemaGrouped>(&output.results.layout)) {
    for (SchemaGroupOutput& g : r->schemas) {
      if (const std::string* label = first_value(g.sample_values, field)) g.name = *label;
    }
  } else if (auto* r = std::get_if<AlgorithmResults::PathGrouped>(&output.results.layout)) {
    for (PathPatternOutput& p : r->patterns) {
      // For path patterns the label replaces schema_description, since these items carry no name.
      if (const std::string* label = first_value(p.sample_values, field)) p.schema_description = *label;
    }
  }
}

}  // namespace morvane
