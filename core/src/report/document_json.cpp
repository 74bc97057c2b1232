/*
 * Writes the result document as indented JSON by walking its records with a json::Writer in a
 * fixed key order: metadata, summary, then results, whose "type" value names the layout held in
 * the variant and decides which lists follow. Each record kind has its own writer, and small
 * helpers write arrays of records, of texts and of numbers, and objects of text lists. Before any
 * writing, a size estimate that walks the same records reserves the output string once, so the
 * writer appends without regrowing. A field added to a writer but not to the estimate only makes
 * the estimate lower, which costs a regrowth rather than breaking the output.
 */
#include "report/document_json.h"

#include <type_traits>
#include <variant>

#include "base/huge_pages.h"
#include "json/value.h"
#include "json/writer.h"

namespace morvane {
namespace {

// Each item goes through write_item inside one array; an empty vector still gives [], so every
// list key of a layout is present in the output.
template <class Item, class WriteItem>
void write_list(json::Writer& w, const std::vector<Item>& items, WriteItem write_item) {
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

// Keys come out in the map's own iteration order, each over the array of its texts; a key whose
// list is empty is still written, with [].
void write_text_lists(json::Writer& w, const TextListMap& map) {
  w.begin_object();
  for (const auto& [key, texts] : map) {
    w.key(key);
    write_texts(w, texts);
  }
  w.end_object();
}

// input_file is always present, as null when unset, while budget_lines and budget_applied are left
// out of the object entirely when they hold no value.
void write_metadata(json::Writer& w, const AnalysisMetadata& m) {
  w.begin_object();
  w.key("input_file");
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
  // The DocumentText reaches the writer through its string_view conversion, so viewed content is
  // read straight from the input bytes, which must still be alive when this runs.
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
  // The threshold object, and score_stats inside it, are written only when present; without them
  // the baseline ends after common_features.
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
  // The key is written here and its value as the first step of each branch, since the layout name
  // is known only inside the visit.
  w.key("type");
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
          // A fifth alternative added to the variant fails to compile here rather than being
          // written as path_grouped.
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

// ---- Size estimate -----------------------------------------------------------

// About the size of the JSON form, on the high side, so that the text goes
// into one string reserved ahead rather than one that regrows: each
// regrowth copies what was written and takes fresh pages, which for a
// large report costs as much as writing it. Too high costs only address
// space that is never touched; too low, one regrowth more.
//
// Every written item is allowed kItem bytes beside its text: its comma,
// line break and indentation, and its key or digits.
constexpr std::size_t kItem = 32;

// One kItem for the array plus kItem and the bytes of each text; for the texts "ab" and "cde" that
// is 32 + 34 + 35 = 101.
std::size_t texts_size(const std::vector<std::string>& texts) {
  std::size_t size = kItem;
  for (const std::string& t : texts) size += kItem + t.size();
  return size;
}

// Each key adds its own bytes and its texts' size, whose leading kItem stands for that key's entry
// in the object.
std::size_t text_lists_size(const TextListMap& map) {
  std::size_t size = kItem;
  for (const auto& [key, texts] : map) size += key.size() + texts_size(texts);
  return size;
}

// Three kItem for the object and two of its keys, the content bytes, one kItem per line number
// plus one for the array, and the map with its own key allowance; a 100-byte content with two line
// numbers and no variables gives 96 + 100 + 96 + 32 = 324.
std::size_t sample_size(const SampleEntry& s) {
  return 3 * kItem + s.content.size() + kItem * (1 + s.line_numbers.size()) + text_lists_size(s.variable_values);
}

std::size_t group_size(const GroupOutput& g) {
  // Eight kItem cover the object and its seven keys with their numbers.
  std::size_t size = 8 * kItem + g.id.size() + g.name.size() + g.pattern.size();
  for (const SampleEntry& s : g.samples) size += sample_size(s);
  // Each line range is charged three kItem, for its inner array and its two numbers, and the outer
  // array one more.
  return size + kItem * (1 + 3 * g.line_ranges.size());
}

std::size_t outlier_size(const OutlierOutput& o) {
  // Six kItem cover the object, its five keys and the two numbers; only the three texts add their
  // bytes.
  return 6 * kItem + o.id.size() + o.content.size() + o.reason.size();
}

std::size_t results_size(const AlgorithmResults& results) {
  // Four kItem cover the results object and its "type" key with the layout name.
  std::size_t size = 4 * kItem;
  const auto add = [&size](const auto& items, auto item_size) {
    // Every list is charged one kItem for its array before its items are added.
    size += kItem;
    for (const auto& item : items) size += item_size(item);
  };
  std::visit(
      [&](const auto& r) {
        using Layout = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<Layout, AlgorithmResults::Grouped>) {
          add(r.groups, group_size);
          add(r.outliers, outlier_size);
        } else if constexpr (std::is_same_v<Layout, AlgorithmResults::OutlierFocused>) {
          // The baseline's threshold and score statistics hold only numbers, so a flat 16 kItem
          // covers them whether or not they are present.
          size += 16 * kItem + r.baseline.description.size() + texts_size(r.baseline.common_features);
          add(r.outliers, outlier_size);
        } else if constexpr (std::is_same_v<Layout, AlgorithmResults::SchemaGrouped>) {
          add(r.schemas, [](const SchemaGroupOutput& g) {
            return 8 * kItem + g.id.size() + g.name.size() + g.schema_description.size() + texts_size(g.fields) +
                   text_lists_size(g.sample_values) + kItem * (1 + g.entry_indices.size());
          });
          add(r.outliers, outlier_size);
        } else {
          add(r.patterns, [](const PathPatternOutput& p) {
            return 8 * kItem + p.id.size() + p.schema_description.size() + texts_size(p.fields) + texts_size(p.paths) +
                   text_lists_size(p.sample_values);
          });
          add(r.singletons, outlier_size);
        }
      },
      results.layout);
  return size;
}

}  // namespace

std::string to_json(const AnalysisOutput& output) {
  std::string out;
  // Sixteen kItem cover the top-level object and the metadata and summary keys and numbers, to
  // which only the two metadata texts add bytes.
  out.reserve(16 * kItem + output.metadata.input_file.value_or("").size() + output.metadata.algorithm.size() +
              results_size(output.results));
  // The advice is given over the whole reserved capacity before the writer touches it, since the
  // estimate is meant to hold all of the text.
  advise_huge_pages(out.data(), out.capacity());
  // The writer appends to out, so the reserved capacity is the one it fills.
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

}  // namespace morvane
