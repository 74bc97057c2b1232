// Schema clustering: groups the JSON values of the input by the shape of
// their objects, first fit against each cluster's founding signature.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "analyses/signature.h"
#include "base/text_list_map.h"
#include "json/value.h"

namespace morvane {

struct SchemaCluster {
  // The signature of the first member; every later candidate was compared
  // with it.
  SchemaSignature signature;
  // Positions of the members in the value list, ascending.
  std::vector<std::size_t> entry_indices;
  // For every member, in member order, one sample text per key of its own
  // object; keys in first-seen order.
  TextListMap sample_values;
};

class SchemaClusterer {
 public:
  // After `process`: largest first, equal sizes in creation order.
  std::vector<SchemaCluster> clusters;
  // The least similarity at which a value joins a cluster (inclusive).
  double threshold = 0.8;
  // The depth of the signatures.
  std::size_t depth = 1;

  // Values that are not objects belong to no cluster.
  void process(std::span<const json::Value> values);
};

}  // namespace morvane
