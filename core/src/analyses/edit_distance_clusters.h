// Edit-distance clustering: a greedy pass of leaders over line or block
// entries. Every entry that no cluster has taken yet leads a new cluster and
// takes each later free entry whose normalised edit distance to it is at most
// the threshold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "input/entry_parser.h"

namespace morvane {

struct Cluster {
  std::uint64_t leader = 0;  // the position of its first member, which leads it
  std::uint64_t count = 0;   // members
};

class EditDistanceClusterer {
 public:
  // Largest first; equal sizes in the order of their leaders.
  std::vector<Cluster> clusters;
  // Largest normalised distance (inclusive) at which an entry joins a leader.
  // Any value is accepted: a negative one or NaN lets nothing join.
  double threshold = 0.0;

  // Clusters the entries that `parser` cuts from `text`. Runs once per
  // clusterer.
  void process(std::string_view text, const EntryParser& parser);

  std::size_t entry_count() const { return text_of_entry_.size(); }
  // The place in `clusters` of the cluster holding the entry at `position`.
  std::size_t cluster_of(std::size_t position) const { return cluster_of_text_[text_of_entry_[position]]; }
  // The content of cluster i's leader.
  std::string_view representative(std::size_t i) const { return texts_[leader_text_[i]]; }

 private:
  // Two entries of equal content join the same leaders, so each cluster
  // takes all of a content's entries or none, and the leader pass runs over
  // the distinct contents in the order they first occur. (When nothing can
  // join, every entry is a content of its own.)
  std::vector<std::uint32_t> text_of_entry_;    // per entry: its content's id
  std::vector<std::string_view> texts_;         // per content: its text
  std::deque<std::string> joined_;              // contents that are no span of the input
  std::vector<std::uint32_t> cluster_of_text_;  // per content: its cluster's place
  std::vector<std::uint32_t> leader_text_;      // per cluster: its leader's content
};

}  // namespace morvane
