// Markdown rendering of the result document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/document.h"

namespace morvane {

struct MarkdownFormatter {
  static std::string format(const AnalysisOutput& output);
};

// "7" for 7..7, "3-5" for 3..5.
std::string format_line_range(std::uint64_t start, std::uint64_t end);

// Each value wrapped in backticks, in order.
std::vector<std::string> backtick_quote(const std::vector<std::string>& values);

// The first sample of each distinct content, in list order.
std::vector<const SampleEntry*> distinct_samples(const std::vector<SampleEntry>& samples);

}  // namespace morvane
