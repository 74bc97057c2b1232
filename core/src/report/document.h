// The result document of every analysis, its JSON form, the OutputBuilder
// that the build operations consume, and the two editing operations.
//
// Build operations live in output_<topic>.cpp, one file per analysis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "analyses/score_stats.h"
#include "base/text_list_map.h"
#include "input/entry.h"
#include "input/keyed_groups.h"
#include "json/value.h"

namespace morvane {

struct AnalysisMetadata {
  std::optional<std::string> input_file;
  std::uint64_t total_entries = 0;
  std::string algorithm;
  double reduction_ratio = 0.0;
  std::optional<std::uint64_t> budget_lines;
  std::optional<bool> budget_applied;
};

struct AnalysisSummary {
  std::uint64_t unique_patterns = 0;
  std::uint64_t outliers = 0;
  std::uint64_t largest_cluster = 0;
};

struct SampleEntry {
  std::string content;
  std::vector<std::uint64_t> line_numbers;
  TextListMap variable_values;
};

struct GroupOutput {
  std::string id;
  std::string name;
  std::string pattern;
  std::uint64_t count = 0;
  double percentage = 0.0;
  std::vector<SampleEntry> samples;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> line_ranges;
};

struct OutlierOutput {
  std::string id;
  std::string content;
  std::uint64_t line_number = 0;
  std::string reason;
  double score = 0.0;
};

struct ThresholdInfo {
  double value = 0.0;
  bool auto_detected = false;
  std::optional<ScoreStatsOutput> score_stats;
};

struct BaselineOutput {
  std::string description;
  std::uint64_t normal_count = 0;
  double normal_percentage = 0.0;
  std::vector<std::string> common_features;
  std::optional<ThresholdInfo> threshold;
};

struct SchemaGroupOutput {
  std::string id;
  std::string name;
  std::string schema_description;
  std::vector<std::string> fields;
  std::uint64_t count = 0;
  double percentage = 0.0;
  TextListMap sample_values;
  std::vector<std::uint64_t> entry_indices;
};

struct PathPatternOutput {
  std::string id;
  std::string schema_description;
  std::vector<std::string> fields;
  std::uint64_t count = 0;
  double percentage = 0.0;
  std::vector<std::string> paths;
  TextListMap sample_values;
};

struct AlgorithmResults {
  struct Grouped {
    std::vector<GroupOutput> groups;
    std::vector<OutlierOutput> outliers;
  };
  struct OutlierFocused {
    BaselineOutput baseline;
    std::vector<OutlierOutput> outliers;
  };
  struct SchemaGrouped {
    std::vector<SchemaGroupOutput> schemas;
    std::vector<OutlierOutput> outliers;
  };
  struct PathGrouped {
    std::vector<PathPatternOutput> patterns;
    std::vector<OutlierOutput> singletons;
  };
  std::variant<Grouped, OutlierFocused, SchemaGrouped, PathGrouped> layout;
};

struct AnalysisOutput {
  AnalysisMetadata metadata;
  AnalysisSummary summary;
  AlgorithmResults results;
};

// The document as indented JSON.
std::string to_json(const AnalysisOutput& output);

class TemplateExtractor;
class EditDistanceClusterer;
class NgramOutlierDetector;
class SubtreeFinder;
struct SchemaCluster;

// The input of one build. Each build operation consumes the builder
// (call it on an rvalue: std::move(builder).build_from_...).
struct OutputBuilder {
  std::optional<std::uint64_t> budget;
  std::vector<Entry> entries;
  std::optional<std::string> input_file;

  AnalysisOutput build_from_templates(const TemplateExtractor& extractor) &&;
  AnalysisOutput build_from_clusters(const EditDistanceClusterer& clusterer) &&;
  AnalysisOutput build_from_value_groups(const std::string& field, const KeyedGroups& groups,
                                         const std::vector<std::size_t>& ungrouped,
                                         const std::vector<json::Value>& values) &&;
  AnalysisOutput build_from_entry_slot_groups(std::uint64_t slot, const KeyedGroups& groups,
                                              const std::vector<std::size_t>& ungrouped,
                                              const std::vector<Entry>& entries) &&;
  AnalysisOutput build_from_ngrams(const NgramOutlierDetector& detector) &&;
  AnalysisOutput build_from_schemas(const std::vector<SchemaCluster>& clusters,
                                    const std::vector<json::Value>& values) &&;
  AnalysisOutput build_from_subtree(const SubtreeFinder& finder, const json::Value& root) &&;
};

// ---- Shared builder rules -------------------------------------------------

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

// ---- Editing operations -----------------------------------------------------

void apply_top(AnalysisOutput& output, std::uint64_t n);
void apply_label(AnalysisOutput& output, const std::string& field);

}  // namespace morvane
