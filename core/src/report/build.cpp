#include "report/build.h"
#include "json/writer.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace morvane {

std::string make_id(std::string_view prefix, std::size_t position) {
  char digits[24];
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

std::vector<std::uint64_t> first_line_numbers(const std::vector<Entry>& entries,
                                              const std::vector<std::size_t>& positions) {
  std::vector<std::uint64_t> numbers;
  numbers.reserve(positions.size());
  for (std::size_t p : positions) {
    if (p < entries.size()) numbers.push_back(entries[p].first_line_number());
  }
  return numbers;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> line_ranges(std::vector<std::uint64_t> numbers) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  if (numbers.empty()) return ranges;
  // Members usually arrive in line order already.
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  // Members of a group are often far apart, giving nearly a range each, so
  // the ranges are counted first rather than grown.
  std::size_t runs = 1;
  for (std::size_t i = 1; i < numbers.size(); ++i) runs += numbers[i] != numbers[i - 1] + 1;
  ranges.reserve(runs);
  std::uint64_t start = numbers[0];
  std::uint64_t last = numbers[0];
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    // A repeated number is not "one more than the one before", so it starts a
    // new run as well. (At the largest value last + 1 wraps to 0, which no
    // later, larger-or-equal number equals.)
    if (numbers[i] == last + 1) {
      last = numbers[i];
      continue;
    }
    ranges.emplace_back(start, last);
    start = last = numbers[i];
  }
  ranges.emplace_back(start, last);
  return ranges;
}

double reduction_ratio(std::uint64_t report_bytes, std::uint64_t input_bytes) {
  if (input_bytes == 0) return 0.0;
  return static_cast<double>(report_bytes) / static_cast<double>(input_bytes);
}

std::uint64_t compact_bytes(std::span<const json::Value> values) {
  std::uint64_t bytes = 0;
  std::string compact;
  for (const json::Value& value : values) {
    compact.clear();
    json::write_compact(compact, value);
    bytes += compact.size();
  }
  return bytes;
}

AnalysisOutput finish_document(OutputBuilder& builder, std::string algorithm, std::uint64_t total, double ratio,
                               AnalysisSummary summary, std::optional<bool> budget_applied, AlgorithmResults results) {
  AnalysisOutput output;
  output.metadata.input_file = std::move(builder.input_file);
  output.metadata.total_entries = total;
  output.metadata.algorithm = std::move(algorithm);
  output.metadata.reduction_ratio = ratio;
  output.metadata.budget_lines = builder.budget;
  output.metadata.budget_applied = budget_applied;
  output.summary = summary;
  output.results = std::move(results);
  std::vector<Entry>().swap(builder.entries);
  return output;
}

}  // namespace morvane
