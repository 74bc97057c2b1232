// Schema clustering: groups the JSON values of the input by the shape of
// their objects, first fit against each cluster's founding signature.
//
// The clusterer keeps views into the values it ran over: they must outlive
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analyses/signature.h"
#include "base/text_list_map.h"
#include "json/value.h"

namespace morvane {

class SchemaClusterer {
 public:
  // The least similarity at which a value joins a cluster (inclusive).
  double threshold = 0.8;
  // The depth of the signatures.
  std::size_t depth = 1;

  // Values that are not objects belong to no cluster.
  void process(std::span<const json::Value> values);

  // After `process`, the clusters are numbered largest first, equal sizes in
  // creation order.
  std::size_t cluster_count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // Positions of the members in the value list, ascending.
  std::span<const std::uint32_t> entry_indices(std::size_t cluster) const {
    return std::span(members_).subspan(starts_[cluster], starts_[cluster + 1] - starts_[cluster]);
  }
  // The signature of the first member; every later candidate was compared
  // with it.
  SchemaSignature signature(std::size_t cluster) const;
  // Per key of the members' objects, in first-seen order, the five smallest
  // distinct sample texts of the members that have it, ascending by bytes.
  TextListMap sample_values(std::size_t cluster) const;

 private:
  std::span<const json::Value> values_;
  // The members of every cluster, cluster after cluster: a cluster holds
  // two words beside its members' positions.
  std::vector<std::uint32_t> members_;
  std::vector<std::uint32_t> starts_;
};

}  // namespace morvane
