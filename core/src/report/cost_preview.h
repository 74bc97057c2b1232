// The cost preview: what a result document would cost a reader who pays by
// the token, field by field, at four bytes of UTF-8 text per token.
//
// Only the variable texts of the document are priced (patterns, sample
// contents, variable values, sample values, outlier and singleton contents,
// common n-gram features); its JSON or Markdown framing costs nothing here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <functional>
#include <unordered_map>

#include "base/hash.h"
#include "report/document.h"

namespace morvane {

struct FieldCost {
  std::string path;
  std::uint64_t tokens = 0;
  float pct = 0.0f;  // share of all measured bytes, 0 to 100
  std::optional<std::string> note;
};

struct CostPreviewOutput {
  std::uint64_t estimated_tokens = 0;
  std::vector<FieldCost> fields;  // tokens descending, then path ascending
  std::optional<std::string> suggestion;
  std::optional<std::string> warning;

  // The report as plain lines of text.
  std::string to_markdown() const;
};

// The bytes of the priced texts by field path, added up item by item; a
// path exists once any amount, even 0, was added under it. A build can price
// the items of a grouped document here, as a GroupOutput of each would be
// priced, and make none of them (OutputBuilder::priced).
class CostMeasure {
 public:
  struct FieldSize {
    std::uint64_t bytes = 0;
    bool numeric_offsets = false;
  };
  using Sizes = std::unordered_map<std::string, FieldSize, hash::TextHash, std::equal_to<>>;

  FieldSize& add(std::string_view path, std::uint64_t bytes);
  void add_if_positive(std::string_view path, std::uint64_t bytes) {
    if (bytes > 0) add(path, bytes);
  }
  // A group of the grouped layout; and outliers, by the bytes of their
  // contents, which are summed under one pseudo-field added once they are
  // all in.
  void add_group(const GroupOutput& group);
  void add_outliers(std::uint64_t content_bytes) { outlier_bytes_ += content_bytes; }
  std::uint64_t outlier_bytes() const { return outlier_bytes_; }

  const Sizes& sizes() const { return sizes_; }

 private:
  Sizes sizes_;
  std::uint64_t outlier_bytes_ = 0;
};

// Prices the document, beside the items already in `priced` that a build
// left out of it. Every document, however empty, gives a report.
CostPreviewOutput cost_preview(const AnalysisOutput& output, CostMeasure priced = {});

// The argument of a `del` stage that removes the field (or the whole inner
// array holding it) from each element of the top-level array: ".user.email"
// for "$[*].user.email", ".items" for "$[*].items[*].sku"; none for a path
// outside the top-level array's elements.
std::optional<std::string> path_to_del_arg(std::string_view path);

// The report as indented JSON.
std::string to_json(const CostPreviewOutput& report);

}  // namespace morvane
