// The discovery report: what was found in an input, as Markdown and as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discover/field_summary.h"

namespace morvane {

// What discovery found in one input.
struct DiscoverOutput {
  std::string format;  // "json", "line" or "block"
  std::uint64_t entry_count = 0;
  std::vector<FieldSummary> fields;
  PathSelection selection;  // JSON input: what the Markdown suggests to select

  std::string to_markdown() const;
};

// The report as indented JSON.
std::string to_json(const DiscoverOutput& report);

}  // namespace morvane
