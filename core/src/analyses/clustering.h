// Edit-distance clustering: a greedy pass of leaders over line or block
// entries. Every entry that no cluster has taken yet leads a new cluster and
// takes each later free entry whose normalised edit distance to it is at most
// the threshold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/entry.h"

namespace morvane {

struct Cluster {
  std::string representative;  // the leader's content
  std::vector<std::uint64_t> members;  // leader first, then joiners ascending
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

// Levenshtein distance between two texts as sequences of Unicode scalar
// values; an empty text against another gives the other's UTF-8 byte length.
std::uint64_t edit_distance(std::string_view a, std::string_view b);

// Levenshtein distance between two code point sequences when it is at most
// `max`; some value above `max` otherwise. Memory is linear in the lengths.
std::size_t bounded_levenshtein(std::u32string_view a, std::u32string_view b, std::size_t max);

inline constexpr std::array<std::string_view, 5> LOG_LEVEL_WORDS = {"WARN", "INFO", "ERROR", "DEBUG", "TRACE"};

// A short name for a cluster, cut from the first line of its representative.
std::string cluster_label(std::string_view representative);

}  // namespace morvane
