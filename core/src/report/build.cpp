/*
 * Helpers shared by the report builds: ids from a prefix and position, percentages and ratios that
 * give 0.0 on a zero denominator, the compact JSON byte count of a build's input, and the final
 * assembly of the document from a consumed builder.
 */
#include "report/build.h"
#include "json/writer.h"

#include <charconv>
#include <utility>

namespace morvane {

std::string make_id(std::string_view prefix, std::size_t position) {
  char digits[24];
  // A 64-bit size_t has at most 20 decimal digits, so 24 chars always suffice; prefix "group_" and
  // 12 give "group_12".
  const auto end = std::to_chars(digits, digits + sizeof digits, position).ptr;
  std::string id;
  id.reserve(prefix.size() + static_cast<std::size_t>(end - digits));
  id.append(prefix);
  id.append(digits, end);
  return id;
}

double percentage(std::uint64_t count, std::uint64_t total) {
  if (total == 0) return 0.0;
  // Division first: 1 of 3 gives 33.33333333333333, not 33.333333333333336.
  const double share = static_cast<double>(count) / static_cast<double>(total);
  return share * 100.0;
}

double reduction_ratio(std::uint64_t report_bytes, std::uint64_t input_bytes) {
  if (input_bytes == 0) return 0.0;
  return static_cast<double>(report_bytes) / static_cast<double>(input_bytes);
}

std::uint64_t compact_bytes(std::span<const json::Value> values) {
  std::uint64_t bytes = 0;
  std::string compact;
  for (const json::Value& value : values) {
    // One buffer is reused across values; clearing it makes each size that of one value's text
    // alone.
    compact.clear();
    json::write_compact(compact, value);
    bytes += compact.size();
  }
  return bytes;
}

AnalysisOutput finish_document(OutputBuilder& builder, std::string algorithm, std::uint64_t total, double ratio,
                               AnalysisSummary summary, std::optional<bool> budget_applied, AlgorithmResults results) {
  AnalysisOutput output;
  // input_file is moved out, so the builder holds no input file after this call and is spent.
  output.metadata.input_file = std::move(builder.input_file);
  output.metadata.total_entries = total;
  output.metadata.algorithm = std::move(algorithm);
  output.metadata.reduction_ratio = ratio;
  output.metadata.budget_lines = builder.budget;
  output.metadata.budget_applied = budget_applied;
  output.summary = summary;
  output.results = std::move(results);
  return output;
}

}  // namespace morvane
