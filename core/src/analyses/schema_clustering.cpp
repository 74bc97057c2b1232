#include "analyses/schema_clustering.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "analyses/schema_samples.h"
#include "analyses/signature_grouper.h"

namespace morvane {

void SchemaClusterer::process(std::span<const json::Value> values) {
  SignatureGrouper grouper(threshold, depth);
  const std::size_t first = clusters.size();
  // Per distinct shape: the slot in its cluster's sample_values of each of
  // its fields. Computed once per shape, since objects of one shape share a
  // cluster and their key list.
  std::vector<std::vector<std::size_t>> shape_slots;
  // Per cluster, once a second shape joins it: key -> slot.
  std::unordered_map<std::size_t, std::unordered_map<std::string, std::size_t>> key_slots;

  for (std::size_t position = 0; position < values.size(); ++position) {
    const json::Value& value = values[position];
    if (!value.is_object()) continue;
    const SignatureGrouper::Placement placed = grouper.place(value);
    if (placed.group == clusters.size() - first) clusters.emplace_back();
    SchemaCluster& cluster = clusters[first + placed.group];
    cluster.entry_indices.push_back(position);

    if (placed.shape == shape_slots.size()) {
      const std::vector<std::string>& fields = grouper.shape(placed.shape).fields;
      std::vector<std::size_t> slots;
      slots.reserve(fields.size());
      if (cluster.sample_values.empty()) {
        for (const std::string& key : fields) {
          slots.push_back(cluster.sample_values.size());
          cluster.sample_values.push_back({key, {}});
        }
      } else {
        auto [index, fresh] = key_slots.try_emplace(placed.group);
        if (fresh) {
          for (std::size_t s = 0; s < cluster.sample_values.size(); ++s) {
            index->second.emplace(cluster.sample_values[s].first, s);
          }
        }
        for (const std::string& key : fields) {
          auto [slot, added] = index->second.try_emplace(key, cluster.sample_values.size());
          if (added) cluster.sample_values.push_back({key, {}});
          slots.push_back(slot->second);
        }
      }
      shape_slots.push_back(std::move(slots));
    }
    const std::vector<std::size_t>& slots = shape_slots[placed.shape];
    const std::span<const json::Member> members = *value.as_object();
    for (std::size_t k = 0; k < members.size(); ++k) {
      cluster.sample_values[slots[k]].second.push_back(sample_text(members[k].value));
    }
  }

  std::vector<SchemaSignature> signatures = std::move(grouper).take_group_signatures();
  for (std::size_t g = 0; g < signatures.size(); ++g) {
    clusters[first + g].signature = std::move(signatures[g]);
  }
  std::stable_sort(clusters.begin(), clusters.end(), [](const SchemaCluster& a, const SchemaCluster& b) {
    return a.entry_indices.size() > b.entry_indices.size();
  });
}

}  // namespace morvane
