// The builds of the result document: the OutputBuilder that each build
// operation consumes and the rules the builds share. Each build operation
// lives in build_<analysis>.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/entry.h"
#include "input/keyed_groups.h"
#include "json/value.h"
#include "report/document.h"

namespace morvane {

class TemplateExtractor;
class EditDistanceClusterer;
class NgramOutlierDetector;
class SubtreeFinder;
class SchemaClusterer;
class CostMeasure;
struct EntryParser;
struct SlotGroups;

// The input of one build. Each build operation consumes the builder
// (call it on an rvalue: std::move(builder).build_from_...).
struct OutputBuilder {
  std::optional<std::uint64_t> budget;
  std::vector<Entry> entries;
  std::optional<std::string> input_file;
  // When set, the template build prices each group and outlier it makes
  // here, for the cost preview, and keeps none of them in the document.
  CostMeasure* priced = nullptr;

  AnalysisOutput build_from_templates(TemplateExtractor&& extractor) &&;
  // The builds over line or block entries walk them again, as `parser`
  // cuts them from `text`, the input the analysis ran over.
  AnalysisOutput build_from_clusters(const EditDistanceClusterer& clusterer, std::string_view text,
                                     const EntryParser& parser) &&;
  // `ungrouped` lists at least the first values without the field that the
  // budget keeps; `ungrouped_count` counts them all.
  AnalysisOutput build_from_value_groups(const std::string& field, const KeyedGroups& groups,
                                         std::uint64_t ungrouped_count, const std::vector<std::size_t>& ungrouped,
                                         const std::vector<json::Value>& values) &&;
  AnalysisOutput build_from_entry_slot_groups(std::uint64_t slot, const SlotGroups& groups, std::string_view text,
                                              const EntryParser& parser) &&;
  AnalysisOutput build_from_ngrams(const NgramOutlierDetector& detector, std::string_view text,
                                   const EntryParser& parser) &&;
  // `clusterer` ran over `values`.
  AnalysisOutput build_from_schemas(const SchemaClusterer& clusterer, const std::vector<json::Value>& values) &&;
  // `values` are the elements of the root array that `finder` ran over.
  AnalysisOutput build_from_subtree(const SubtreeFinder& finder, std::span<const json::Value> values) &&;
};

// ---- Rules every build follows -----------------------------------------------

// "group_" + 0-based position, and so on.
std::string make_id(std::string_view prefix, std::size_t position);

// (count / total) * 100, division first; 0.0 when total is 0.
double percentage(std::uint64_t count, std::uint64_t total);

// The first line number of each entry named by `positions`, in their order;
// positions outside `entries` are skipped.
std::vector<std::uint64_t> first_line_numbers(const std::vector<Entry>& entries,
                                              const std::vector<std::size_t>& positions);

// Inclusive runs of consecutive line numbers, ascending.
std::vector<std::pair<std::uint64_t, std::uint64_t>> line_ranges(std::vector<std::uint64_t> numbers);

// line_ranges(first_line_numbers(entries, positions)), with no list of the
// numbers when they come in ascending order (a group's members in arrival
// order do): one pass checks the order and counts the runs, the next
// collects them.
template <class Positions>
std::vector<std::pair<std::uint64_t, std::uint64_t>> line_ranges(const std::vector<Entry>& entries,
                                                                 const Positions& positions) {
  std::size_t runs = 0;
  std::uint64_t last = 0;
  for (std::size_t p : positions) {
    if (p >= entries.size()) continue;
    const std::uint64_t n = entries[p].first_line_number();
    if (runs > 0 && n < last) {
      return line_ranges(first_line_numbers(entries, std::vector<std::size_t>(positions.begin(), positions.end())));
    }
    runs += runs == 0 || n != last + 1;
    last = n;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  ranges.reserve(runs);
  for (std::size_t p : positions) {
    if (p >= entries.size()) continue;
    const std::uint64_t n = entries[p].first_line_number();
    if (!ranges.empty() && n == ranges.back().second + 1) {
      ranges.back().second = n;
    } else {
      ranges.emplace_back(n, n);
    }
  }
  return ranges;
}

// The bytes of the report's texts over the bytes of the input; 0.0 for an
// empty input.
double reduction_ratio(std::uint64_t report_bytes, std::uint64_t input_bytes);

// The bytes of the values' compact JSON texts, summed: the input size of a
// build over JSON values.
std::uint64_t compact_bytes(std::span<const json::Value> values);

// The largest `count` among the items; 0 for none.
template <class Item>
std::uint64_t largest_count(const std::vector<Item>& items) {
  std::uint64_t largest = 0;
  for (const Item& item : items) largest = std::max(largest, item.count);
  return largest;
}

// The end of every build: the document of the finished layout, with the
// summary taken from the uncut lists, what the line budget cut, and the
// builder's budget and input file in the metadata. Releases the builder's
// entries.
AnalysisOutput finish_document(OutputBuilder& builder, std::string algorithm, std::uint64_t total, double ratio,
                               AnalysisSummary summary, std::optional<bool> budget_applied, AlgorithmResults results);

}  // namespace morvane
