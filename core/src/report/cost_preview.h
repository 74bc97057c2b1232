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

// Prices the document. Every document, however empty, gives a report.
CostPreviewOutput cost_preview(const AnalysisOutput& output);

// The argument of a `del` stage that removes the field (or the whole inner
// array holding it) from each element of the top-level array: ".user.email"
// for "$[*].user.email", ".items" for "$[*].items[*].sku"; none for a path
// outside the top-level array's elements.
std::optional<std::string> path_to_del_arg(std::string_view path);

// The report as indented JSON.
std::string to_json(const CostPreviewOutput& report);

}  // namespace morvane
