// Repeated-subtree finding: every object of one JSON document, at any depth,
// grouped by first fit on its flat (depth 0) signature.
//
// Paths name where an object stands: "$" for the root, "[*]" added for the
// elements of an array, "." and the raw key for an object member.
//
// The finder keeps pointers into the document it ran over: the document must
// outlive the finder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analyses/signature.h"
#include "base/text_list_map.h"
#include "json/value.h"

namespace morvane {

using PathObjects = std::vector<std::pair<std::string, const json::Value*>>;

// Appends (path, object) for every object inside `value`, `value` itself
// included, in pre-order: an object before the objects inside it, members in
// key order, array elements in order.
void collect_objects(const json::Value& value, std::string path, PathObjects& out);

struct SubtreePattern {
  // Depth-0 signature of the group's first object (a view of it).
  SchemaSignature signature;
  // The distinct paths of the members, ascending by bytes.
  std::vector<std::string> paths;
  // Per key of `signature`, the samples of the first five members that have it.
  TextListMap sample_values;
  // Members, 2 or more.
  std::size_t count = 0;
};

// The sample text of one member value: strings cut after 150 bytes with "…",
// arrays of up to eight integers written out, other arrays "[...]".
std::string subtree_sample_text(const json::Value& value);

class SubtreeFinder {
 public:
  // Largest count first, equal counts in the order of their first objects.
  std::vector<SubtreePattern> patterns;
  // The objects that formed a group alone, in document order, each with the
  // id of its path: a few words each, for documents where most objects
  // have keys of their own, held in blocks that grow without a copy.
  struct Singleton {
    std::uint32_t path;  // into path_names
    const json::Value* object;
  };
  std::deque<Singleton> singletons;
  // The distinct paths of all objects, by id.
  std::vector<std::string> path_names;
  // The least similarity at which an object joins a group (inclusive).
  double threshold = 0.8;

  // Over the document `root`; once per finder, as the other.
  void process(const json::Value& root);
  // Over the document that is the array of `values`, without building it.
  void process(std::span<const json::Value> values);

 private:
  // Places the objects that `walk(visit)` calls visit(path, object) with.
  template <class Walk>
  void find(Walk walk);
};

}  // namespace morvane
