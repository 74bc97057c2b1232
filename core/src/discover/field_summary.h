// What discovery reports of one field, made from its FieldData, and the path
// selection that the fields' paths suggest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discover/field_data.h"
#include "discover/field_table.h"

namespace morvane {

// One discovered field as the report gives it.
struct FieldSummary {
  std::string path;
  SampleList samples;             // first distinct ones, in order seen
  std::uint64_t cardinality = 0;  // distinct sample texts, at most MAX_DISTINCT_VALUES
  float present_in_pct = 0.0f;    // a fraction between 0 and 1
  TypeSet types = 0;
};

// The path up to and including its last "[*]", or none.
std::optional<std::string_view> nearest_array_path(std::string_view path);

// A JSON field, present in the share of its nearest array's elements that
// hold it (all of them for a field under no array). The summary takes the
// samples of `data`, which is freed.
FieldSummary json_field_summary(const std::string& path, FieldData data, const ElementTotals& totals);

// Word position `position`, named slot[position], present in the share of
// the entries whose first line reaches it. The summary takes the samples of
// `data`, which is freed.
FieldSummary slot_field_summary(std::size_t position, FieldData data, std::uint64_t entry_count);

// The path selection that discovery suggests to start a pipeline with.
struct PathSelection {
  // The stage that takes the outermost array holding fields (".items[]");
  // none when the fields lie in the top-level array or in no array at all.
  std::optional<std::string> selector;
  // The fields lie in arrays, but in none that a path selection can name.
  bool unnamed = false;

  bool operator==(const PathSelection&) const = default;
};

// The selection for the nearest arrays of a walk's leaves: the shortest of
// them that a path selection can name, the first in byte order among equally
// short ones. Arrays under keys that no path can write are passed over, and
// so are the inner arrays of a top-level array, where no stage can begin.
PathSelection pipeline_selector(const LeafArrays& arrays);

}  // namespace morvane
