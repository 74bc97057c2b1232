// The roots of JSON input: the one document of a call read as the list of
// values that the analyses take, an array's elements or a map's members.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"
#include "morvane/result.h"

namespace morvane {

// An object with at least two members, more than half of them objects.
// Text that does not read gives false.
bool is_json_map(std::string_view text);

// The member values and keys of an object, both in ascending key order.
Result<std::pair<std::vector<json::Value>, std::vector<std::string>>> parse_json_map(std::string_view text);

// An array's elements, or a list holding the one object.
Result<std::vector<json::Value>> parse_json_array(std::string_view text);

}  // namespace morvane
