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
  std::optional<std::string> input_file;
  // When set, the template build prices the groups and outliers the budget
  // keeps here, for the cost preview, and makes none of them.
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

// One group's share of the texts that a grouped build's reduction ratio
// counts: its pattern's bytes, its samples' content bytes and 8.
inline std::uint64_t group_output_bytes(std::uint64_t pattern_bytes, std::uint64_t sample_content_bytes) {
  return pattern_bytes + sample_content_bytes + 8;
}

// The bytes of the report's texts over the bytes of the input; 0.0 for an
// empty input.
double reduction_ratio(std::uint64_t report_bytes, std::uint64_t input_bytes);

// The bytes of the values' compact JSON texts, summed: the input size of a
// build over JSON values.
std::uint64_t compact_bytes(std::span<const json::Value> values);

// An entry's content in the document: a view of the input where the entry
// is one span of it, the joined lines otherwise.
inline DocumentText entry_text(const Entry& entry) {
  if (const std::optional<std::string_view> span = entry.content_in_input()) return DocumentText::viewing(*span);
  return entry.content();
}

// The largest `count` among the items; 0 for none.
template <class Item>
std::uint64_t largest_count(const std::vector<Item>& items) {
  std::uint64_t largest = 0;
  for (const Item& item : items) largest = std::max(largest, item.count);
  return largest;
}

// The end of every build: the document of the finished layout, with the
// summary taken from the uncut lists, what the line budget cut, and the
// builder's budget and input file in the metadata.
AnalysisOutput finish_document(OutputBuilder& builder, std::string algorithm, std::uint64_t total, double ratio,
                               AnalysisSummary summary, std::optional<bool> budget_applied, AlgorithmResults results);

}  // namespace morvane
