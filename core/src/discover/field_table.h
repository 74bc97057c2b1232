// The JSON walk of discovery: collect_leaf_fields and the table it fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discover/field_data.h"
#include "json/value.h"

namespace morvane {

// Total element count of all arrays met at each element path ("...[*]").
using ElementTotals = std::map<std::string, std::uint64_t, std::less<>>;

// The arrays ("...[*]") that are the nearest array of some leaf, each with
// whether a path selection can name it: whether it is reached from the root
// through keys that are each one identifier of the pipeline language. A key
// such as "user-agent" or "a.b" on the way leaves it unnamed, even where its
// path reads like one that can be named; the path is named when any of the
// ways to it can be.
using LeafArrays = std::map<std::string, bool, std::less<>>;

// The field table of a JSON walk: the leaf observations under each path and
// the element totals. Paths are resolved once per distinct position in the
// document's shape, so a walk over many similar values compares keys rather
// than building and hashing whole paths.
class JsonFieldTable {
 public:
  // Made and freed where its nodes are known, so that any code can hold one.
  JsonFieldTable();
  ~JsonFieldTable();

  // The fields in ascending byte order of their paths.
  std::vector<std::pair<std::string, FieldData*>> fields();
  const ElementTotals& element_totals() const { return totals_; }
  const LeafArrays& leaf_arrays() const { return leaf_arrays_; }

 private:
  friend void collect_leaf_fields(const json::Value& value, std::string_view path, JsonFieldTable& table);
  struct Node;
  struct Walk;

  std::vector<Node> nodes_;
  std::vector<FieldData> data_;
  std::map<std::string, std::size_t, std::less<>> data_by_path_;
  ElementTotals totals_;
  LeafArrays leaf_arrays_;
};

// Records every leaf below `value`, whose own path is `path` ("$" for the
// root). Keys are inserted as they are: a key holding "." or "[*]" gives the
// same path as the nesting it resembles, and their observations merge.
void collect_leaf_fields(const json::Value& value, std::string_view path, JsonFieldTable& table);

}  // namespace morvane
