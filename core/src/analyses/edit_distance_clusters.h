// Edit-distance clustering: a greedy pass of leaders over line or block
// entries. Every entry that no cluster has taken yet leads a new cluster and
// takes each later free entry whose normalised edit distance to it is at most
// the threshold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/entry.h"

namespace morvane {

struct Cluster {
  std::string representative;               // the leader's content
  std::vector<std::uint64_t> members;       // leader first, then joiners ascending
  std::vector<std::uint64_t> line_numbers;  // every member's lines, member order
};

class EditDistanceClusterer {
 public:
  std::vector<Cluster> clusters;
  // Largest normalised distance (inclusive) at which an entry joins a leader.
  // Any value is accepted: a negative one or NaN lets nothing join.
  double threshold = 0.0;

  // Appends the clusters of `entries` and sorts the whole list by size,
  // largest first, stable.
  void process(const std::vector<Entry>& entries);
};

}  // namespace morvane
