// The roots of JSON input: the one document of a call, read once, as the
// list of values that the analyses take, an array's elements or a map's
// members.
#pragma once

#include <vector>

#include "json/value.h"
#include "morvane/result.h"

namespace morvane {

// An object with at least two members, more than half of them objects.
bool is_json_map(const json::Value& document);

// The values the document stands for: a map's member values in ascending key
// order, an array's elements, or a list holding the one object. Any other
// root fails with "Expected JSON array or object, got other type".
Result<std::vector<json::Value>> root_values(json::Value document);

}  // namespace morvane
