// Carrying out parsed stages over the data of one call, and grouping JSON
// values by a field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "input/entry_parser.h"
#include "input/keyed_groups.h"
#include "json/value.h"
#include "morvane/result.h"
#include "pipeline/stages.h"

namespace morvane::pipeline {

struct PipelineInput {
  struct JsonValues {
    std::vector<json::Value> values;
  };
  // Line or block text, cut into entries by the analysis that reads them.
  struct Lines {
    std::string_view text;
    EntryParser parser;
  };
  std::variant<JsonValues, Lines> data;
};

struct AppliedPipeline {
  PipelineInput input;  // same variant as given
  std::optional<std::uint64_t> top;
  Algorithm algorithm;
  std::optional<std::string> group_by;
  std::optional<std::string> label;
};

// Runs the stages left to right. Fails only on a data stage (path selection,
// del, where) over lines.
Result<AppliedPipeline> apply_pipeline(std::vector<Stage> stages, PipelineInput input);

// The where test: the leaf at `path` (objects only) compared with `x`.
bool matches_where(const json::Value& value, const KeyPath& path, WhereOp op, const WhereValue& x);

// The value with the member at the end of `path` removed, where every step
// before it is an object holding the key.
json::Value remove_at_path(json::Value value, const KeyPath& path);

struct FieldPartition {
  KeyedGroups groups;  // by leaf text, largest first
  std::uint64_t unmatched_count = 0;
  std::vector<std::size_t> unmatched;  // the first `kept_unmatched` positions
};

// Groups values by the leaf text of one top-level field; groups of equal size
// keep first-seen order. Of the values without such a leaf, all are counted
// and the first `kept_unmatched` listed.
FieldPartition partition_by_field(const std::vector<json::Value>& values, std::string_view field,
                                  std::size_t kept_unmatched);

}  // namespace morvane::pipeline
