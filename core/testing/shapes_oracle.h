// Plain first-fit schema clustering and subtree finding, written straight
// from their definitions, a generator of documents with many object shapes,
// and the reader of their tests' fixture documents. The tests compare the
// fast analyses with these; the benchmark measures both.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analyses/schema_clustering.h"
#include "analyses/schema_samples.h"
#include "analyses/signature.h"
#include "analyses/subtrees.h"
#include "json/reader.h"
#include "json/value.h"

namespace morvane::oracle {

// A fixture document; a malformed fixture is a fault of the test.
inline json::Value parsed(std::string_view text) {
  // A malformed fixture throws with the parser's message instead of returning a value.
  Result<json::Value> value = json::parse(text);
  if (!value) throw std::runtime_error("bad fixture: " + value.error());
  return std::move(value).value();
}

// Member lists of the groups, in creation order: each signature joins the
// first group whose founder is at least `threshold` similar, or founds one.
inline std::vector<std::vector<std::size_t>> plain_first_fit(const std::vector<SchemaSignature>& signatures,
                                                             double threshold) {
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::size_t> founders;
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    bool placed = false;
    // Only each group's founder is compared, with the founder as the receiver of similarity, and
    // the first group at or above the threshold wins. With threshold 0.5, suppose B scores 0.4
    // against founder A and founds its own group. A later C scoring 0.6 against A then joins A's
    // group, whatever its score against B.
    for (std::size_t g = 0; g < groups.size() && !placed; ++g) {
      if (signatures[founders[g]].similarity(signatures[i]) >= threshold) {
        groups[g].push_back(i);
        placed = true;
      }
    }
    // founders[g] equals groups[g][0], so the two vectors grow together.
    if (!placed) {
      groups.push_back({i});
      founders.push_back(i);
    }
  }
  return groups;
}

template <class Group, class Size>
void stable_sort_by_size(std::vector<Group>& groups, Size size) {
  // The sort is stable, so groups of equal size keep their creation order; larger groups come
  // first.
  std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) { return size(a) > size(b); });
}

// A schema cluster as the tests compare it.
struct PlainCluster {
  std::string description;
  std::vector<std::uint32_t> entry_indices;
  // Per key, in first-seen order, its five smallest distinct sample texts.
  TextListMap sample_values;
  bool operator==(const PlainCluster&) const = default;
};

inline std::vector<PlainCluster> plain_schema_clusters(const std::vector<json::Value>& values, double threshold,
                                                       std::size_t depth) {
  std::vector<SchemaSignature> signatures;
  std::vector<std::uint32_t> positions;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Values without a signature at this depth are left out. positions maps each kept signature
    // back to its value: with values 0, 1, 2 and none for 1, positions is {0, 2}, so cluster
    // indices name input positions.
    if (auto signature = SchemaSignature::from_value_with_depth(values[i], depth)) {
      signatures.push_back(*signature);
      positions.push_back(static_cast<std::uint32_t>(i));
    }
  }
  std::vector<PlainCluster> clusters;
  for (const std::vector<std::size_t>& members : plain_first_fit(signatures, threshold)) {
    PlainCluster cluster;
    // The first member is the founder, so the description is the founder's.
    cluster.description = signatures[members[0]].description();
    for (std::size_t m : members) {
      cluster.entry_indices.push_back(positions[m]);
      for (auto& [key, texts] : extract_sample_values(values[positions[m]], signatures[m].fields())) {
        // A linear search keeps keys in first-seen order; a new key is appended, since slot is
        // end() there.
        auto slot = std::find_if(cluster.sample_values.begin(), cluster.sample_values.end(),
                                 [&](const auto& entry) { return entry.first == key; });
        if (slot == cluster.sample_values.end()) slot = cluster.sample_values.insert(slot, {key, {}});
        slot->second.insert(slot->second.end(), texts.begin(), texts.end());
      }
    }
    for (auto& [key, texts] : cluster.sample_values) {
      // Sorting, dropping repeats and cutting to five leaves the five smallest distinct texts per
      // key.
      std::sort(texts.begin(), texts.end());
      texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
      if (texts.size() > 5) texts.resize(5);
    }
    clusters.push_back(std::move(cluster));
  }
  stable_sort_by_size(clusters, [](const PlainCluster& c) { return c.entry_indices.size(); });
  return clusters;
}

// The clusters of `clusterer`, in the form of the plain ones.
inline std::vector<PlainCluster> clusters_of(const SchemaClusterer& clusterer) {
  std::vector<PlainCluster> clusters;
  // Keeps the clusterer's own cluster order and takes its sample lists as given; only the form of
  // the data changes.
  for (std::size_t c = 0; c < clusterer.cluster_count(); ++c) {
    const std::span<const std::uint32_t> members = clusterer.entry_indices(c);
    clusters.push_back({clusterer.signature(c).description(),
                        std::vector<std::uint32_t>(members.begin(), members.end()), clusterer.sample_values(c)});
  }
  return clusters;
}

struct PlainSubtrees {
  std::vector<SubtreePattern> patterns;
  PathObjects singletons;
};

inline PlainSubtrees plain_subtrees(const json::Value& root, double threshold) {
  PathObjects objects;
  // Every object under the root, whose path is "$", is signed at depth 0 and grouped first-fit.
  collect_objects(root, "$", objects);
  std::vector<SchemaSignature> signatures;
  for (const auto& [path, object] : objects) signatures.push_back(*SchemaSignature::from_value_with_depth(*object, 0));
  std::vector<std::vector<std::size_t>> groups = plain_first_fit(signatures, threshold);
  stable_sort_by_size(groups, [](const std::vector<std::size_t>& g) { return g.size(); });
  PlainSubtrees result;
  for (const std::vector<std::size_t>& members : groups) {
    // One-member groups are reported as singletons, not patterns; after the size sort they come
    // last, in creation order.
    if (members.size() == 1) {
      result.singletons.push_back(objects[members[0]]);
      continue;
    }
    SubtreePattern pattern;
    pattern.signature = signatures[members[0]];
    // count keeps every member while the paths are sorted and deduplicated, so count can exceed
    // paths.size() when members share a path.
    pattern.count = members.size();
    for (std::size_t m : members) pattern.paths.push_back(objects[m].first);
    std::sort(pattern.paths.begin(), pattern.paths.end());
    pattern.paths.erase(std::unique(pattern.paths.begin(), pattern.paths.end()), pattern.paths.end());
    // For each of the founder's keys, takes up to five texts from the members in group order,
    // skipping members that lack the key; repeats are kept.
    for (const std::string& key : pattern.signature.fields()) {
      std::vector<std::string> texts;
      for (std::size_t m : members) {
        const json::Value* member = objects[m].second->find(key);
        if (member != nullptr && texts.size() < 5) texts.push_back(subtree_sample_text(*member));
      }
      pattern.sample_values.push_back({key, std::move(texts)});
    }
    result.patterns.push_back(std::move(pattern));
  }
  return result;
}

// The singletons of `finder`, in the form of the plain ones.
inline PathObjects singletons_of(const SubtreeFinder& finder) {
  PathObjects singletons;
  for (const SubtreeFinder::Singleton& singleton : finder.singletons) {
    // Singleton paths are stored as indices into path_names and are turned back into names here.
    singletons.emplace_back(finder.path_names[singleton.path], singleton.object);
  }
  return singletons;
}

// `count` objects drawn from `shapes` distinct flat shapes (keys and kinds). Shapes are variants of
// a few dozen base shapes (a key dropped, added or retyped), so many pairs lie
// near the usual thresholds; object and array members carry small nested
// objects of a few shapes of their own.
inline std::vector<json::Value> generated_objects(std::size_t count, std::size_t shapes, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  // below(n) gives 0 to n-1 and needs n above zero.
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // Member kinds: 0 leaves the value default-constructed, 1 is a bool, 2 a number, 3 a string, 4
  // an array and 5 a nested object.
  const std::size_t kKinds = 6;
  struct Shape {
    std::vector<std::pair<std::string, std::size_t>> members;  // key, kind
    std::size_t nested_variant;
  };
  auto key_name = [](std::size_t k) { return "k" + std::to_string(k); };
  std::vector<Shape> bases;
  // Builds forty base shapes of 2 to 13 members with keys k0 to k59; a key may repeat until the
  // dedupe below.
  for (std::size_t b = 0; b < 40; ++b) {
    Shape shape{{}, b % 4};
    const std::size_t size = 2 + below(12);
    for (std::size_t k = 0; k < size; ++k) shape.members.push_back({key_name(below(60)), below(kKinds)});
    bases.push_back(std::move(shape));
  }
  std::vector<Shape> pool;
  std::set<std::vector<std::pair<std::string, std::size_t>>> seen;
  while (pool.size() < shapes) {
    Shape shape = bases[below(bases.size())];
    // Applies zero to three edits; added keys come from k0 to k199, so new keys can appear beside
    // the bases' keys.
    const std::size_t edits = below(4);
    for (std::size_t e = 0; e < edits; ++e) {
      switch (below(3)) {
        case 0:
          if (!shape.members.empty())
            shape.members.erase(shape.members.begin() + static_cast<long>(below(shape.members.size())));
          break;
        case 1: shape.members.push_back({key_name(below(200)), below(kKinds)}); break;
        default:
          if (!shape.members.empty()) shape.members[below(shape.members.size())].second = below(kKinds);
      }
    }
    // Sorting by (key, kind) and then keeping the first pair per key leaves the smallest kind for
    // a repeated key; for example, {k5,3},{k5,1} becomes {k5,1}.
    std::sort(shape.members.begin(), shape.members.end());
    shape.members.erase(std::unique(shape.members.begin(), shape.members.end(),
                                    [](const auto& a, const auto& b) { return a.first == b.first; }),
                        shape.members.end());
    // seen holds whole member lists, kinds included, so the same keys with one retyped member
    // count as a new shape; a repeated shape is dropped and another is drawn.
    if (!seen.insert(shape.members).second) continue;
    shape.nested_variant = below(6);
    pool.push_back(std::move(shape));
  }
  // Variant v gives v%3+1 members named from n(v/3) upward, holding 0, 1, and so on; v=4 gives
  // {n1:0, n2:1}, and the six variants give six different key sets.
  auto nested = [&](std::size_t variant) {
    json::Object object;
    for (std::size_t k = 0; k <= variant % 3; ++k) {
      json::set_member(object, "n" + std::to_string(k + variant / 3), json::Value(std::uint64_t{k}));
    }
    return json::Value(std::move(object));
  };
  std::vector<json::Value> values;
  values.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Shapes are drawn uniformly from the pool, so one shape may repeat while another never
    // appears.
    const Shape& shape = pool[below(pool.size())];
    json::Object object;
    for (const auto& [key, kind] : shape.members) {
      json::Value member;
      switch (kind) {
        case 0: break;
        case 1: member = json::Value(below(2) == 0); break;
        case 2:
          // One number in four is a half-step double; the rest are unsigned integers below 1000.
          member = below(4) == 0 ? json::Value(0.5 * static_cast<double>(below(100)))
                                 : json::Value(std::uint64_t{below(1000)});
          break;
        case 3: member = json::Value("v" + std::to_string(below(50))); break;
        case 4: {
          json::Array array;
          // The array gets -1 half the time and a nested object two times in three, so one array
          // in six is empty.
          if (below(2) == 0) array.push_back(json::Value(std::int64_t{-1}));
          if (below(3) != 0) array.push_back(nested(shape.nested_variant));
          member = json::Value(std::move(array));
          break;
        }
        default: member = nested(shape.nested_variant);
      }
      json::set_member(object, key, std::move(member));
    }
    values.push_back(json::Value(std::move(object)));
  }
  return values;
}

}  // namespace morvane::oracle
