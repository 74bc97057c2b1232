#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analyses/edit_distance_clusters.h"
#include "input/entry_parser.h"
#include "report/budget.h"
#include "report/build.h"
#include "report/cluster_label.h"

namespace morvane {
namespace {

// Samples shown per cluster: its first members, the leader first.
constexpr std::size_t kSamples = 3;

}  // namespace

AnalysisOutput OutputBuilder::build_from_clusters(const EditDistanceClusterer& clusterer, std::string_view text,
                                                  const EntryParser& parser) && {
  const std::uint64_t total = clusterer.entry_count();
  const std::vector<Cluster>& clusters = clusterer.clusters;
  // Clusters of one entry are its outliers, "rare_pattern"; being the
  // smallest, they come last.
  const auto first_single = static_cast<std::size_t>(
      std::find_if(clusters.begin(), clusters.end(), [](const Cluster& c) { return c.count == 1; }) - clusters.begin());
  const std::size_t singles = clusters.size() - first_single;

  // Only the clusters and outliers the budget keeps are made, from one walk
  // of the entries; the ratio counts the texts of every cluster: its
  // pattern, its samples and 8.
  const BudgetCut cut = grouped_budget_cut(budget, clusters.size(), singles);
  std::vector<GroupOutput> groups(cut.kept_first);
  std::uint64_t output_bytes = 0;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const std::string_view representative = clusterer.representative(i);
    output_bytes += representative.size() + 8;
    if (i >= cut.kept_first) continue;
    GroupOutput& out = groups[i];
    out.id = make_id("cluster_", i);
    out.name = cluster_label(representative);
    out.pattern = std::string(representative);
    out.count = clusters[i].count;
    out.percentage = percentage(out.count, total);
  }

  std::vector<OutlierOutput> outliers(cut.kept_second);
  std::vector<std::uint8_t> samples_seen(clusters.size(), 0);
  std::uint64_t input_bytes = 0;
  std::size_t position = 0;
  parser.for_each_entry(text, [&](Entry&& entry) {
    input_bytes += entry.content_size();
    const std::size_t c = clusterer.cluster_of(position++);
    const bool kept = c < cut.kept_first;
    if (samples_seen[c] < kSamples) {
      ++samples_seen[c];
      output_bytes += entry.content_size();
      if (kept) groups[c].samples.push_back({entry_text(entry), {entry.first_line_number()}, {}});
    }
    if (kept) {
      // Every line of every member, so a block entry covers all of its
      // lines; members come in line order, each extending the last range or
      // opening one.
      auto& ranges = groups[c].line_ranges;
      const std::uint64_t first = entry.first_line_number();
      const std::uint64_t last = entry.line_number(entry.line_count() - 1);
      if (!ranges.empty() && first == ranges.back().second + 1) {
        ranges.back().second = last;
      } else {
        ranges.emplace_back(first, last);
      }
    }
    if (c >= first_single && c - first_single < cut.kept_second) {
      const std::size_t i = c - first_single;
      outliers[i] = {make_id("outlier_", i), entry_text(entry), entry.first_line_number(), "rare_pattern",
                     1.0 / static_cast<double>(total)};
    }
  });

  const double ratio = reduction_ratio(output_bytes, input_bytes);
  const AnalysisSummary summary{clusters.size(), singles, largest_count(clusters)};
  return finish_document(*this, "edit_distance_clustering", total, ratio, summary, cut.applied,
                         {AlgorithmResults::Grouped{std::move(groups), std::move(outliers)}});
}

}  // namespace morvane
