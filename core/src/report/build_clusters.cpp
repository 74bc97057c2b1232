#include <algorithm>
#include <string>
#include <utility>

#include "analyses/edit_distance_clusters.h"
#include "report/build.h"
#include "report/cluster_label.h"
#include "report/grouped.h"

namespace morvane {
namespace {

// Samples shown per cluster: its first members, the leader first.
constexpr std::size_t kSamples = 3;

GroupOutput group_output(const Cluster& cluster, std::size_t position, const std::vector<Entry>& entries) {
  GroupOutput out;
  out.id = make_id("cluster_", position);
  out.name = cluster_label(cluster.representative);
  out.pattern = cluster.representative;
  out.count = cluster.members.size();
  out.percentage = percentage(out.count, entries.size());
  for (std::size_t i = 0; i < cluster.members.size() && i < kSamples; ++i) {
    const std::uint64_t p = cluster.members[i];
    if (p >= entries.size()) continue;
    out.samples.push_back({entries[p].content(), {entries[p].first_line_number()}, {}});
  }
  // Every line of every member, so a block entry covers all of its lines.
  out.line_ranges = line_ranges(cluster.line_numbers);
  return out;
}

}  // namespace

AnalysisOutput OutputBuilder::build_from_clusters(const EditDistanceClusterer& clusterer) && {
  const std::uint64_t total = entries.size();
  const std::vector<Cluster>& clusters = clusterer.clusters;

  std::vector<GroupOutput> groups;
  groups.reserve(clusters.size());
  std::uint64_t largest = 0;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    groups.push_back(group_output(clusters[i], i, entries));
    largest = std::max<std::uint64_t>(largest, clusters[i].members.size());
  }

  std::vector<OutlierOutput> outliers =
      rare_pattern_outliers(clusters, total, [this](const Cluster& c) -> const Entry* {
        return c.members.size() == 1 && c.members.front() < entries.size() ? &entries[c.members.front()] : nullptr;
      });

  const double ratio = calculate_reduction_ratio(content_bytes(entries), groups);
  return finish_grouped(*this, "edit_distance_clustering", total, ratio, largest, std::move(groups),
                        std::move(outliers));
}

}  // namespace morvane
