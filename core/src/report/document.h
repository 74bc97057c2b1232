// The result document of every analysis: its metadata, its summary and its
// results in one of four layouts. The builds fill it (report/build.h), top
// and label edit it (report/edits.h), and it is written as JSON
// (report/document_json.h) or Markdown (report/markdown.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "analyses/score_stats.h"
#include "base/text_list_map.h"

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

// A text of the document that may be long: its own string, or a view of
// bytes that outlive it, so that a log of one long line is not copied into
// the document once per item. A sample's or an outlier's content views the
// input text the document was built from, where its entry stands there as
// one span; a template's pattern views the shape keys that the document
// keeps (AnalysisOutput::viewed_bytes), where a key is its pattern, or the
// input, where the key of a long line is the line itself.
//
// A document holding views of its input lives no longer than that input:
// process_to_output (api/driver.h) returns a document that may view its
// input, and each of its callers reads the document while the input is
// alive: the entry points (api/entry_points.cpp) render it before they
// return, cost_preview_of prices it within its call, and the Python module
// passes them the UTF-8 text of an argument it holds through the call.
class DocumentText {
 public:
  DocumentText() = default;
  DocumentText(std::string owned) : owned_(std::move(owned)) {}
  DocumentText(const char* owned) : owned_(owned) {}
  // A view of `bytes`, which must outlive every copy of the text.
  static DocumentText viewing(std::string_view bytes) {
    DocumentText text;
    text.view_ = bytes.data();
    text.size_ = bytes.size();
    return text;
  }

  std::string_view view() const { return view_ != nullptr ? std::string_view(view_, size_) : owned_; }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return view().size(); }
  friend bool operator==(const DocumentText& a, std::string_view b) { return a.view() == b; }

 private:
  std::string owned_;
  const char* view_ = nullptr;  // set for a view, which owned_ then leaves empty
  std::size_t size_ = 0;
};

struct SampleEntry {
  DocumentText content;
  std::vector<std::uint64_t> line_numbers;
  TextListMap variable_values;
};

struct GroupOutput {
  std::string id;
  std::string name;
  DocumentText pattern;
  std::uint64_t count = 0;
  double percentage = 0.0;
  std::vector<SampleEntry> samples;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> line_ranges;
};

struct OutlierOutput {
  std::string id;
  DocumentText content;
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
  // Bytes beside the input that texts of the document view, shared by its
  // copies: the template build's shape keys.
  std::shared_ptr<const char[]> viewed_bytes;
};

}  // namespace morvane
