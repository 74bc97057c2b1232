// Sample texts of JSON members: the renderer of schema clustering and the
// cut of the sample lists that the result documents show.
#pragma once

#include <string>
#include <vector>

#include "base/text_list_map.h"
#include "json/value.h"

namespace morvane {

// The sample text of one member value for schema clustering: "null",
// "true"/"false", the number's JSON text, the string whole, "[...]", "{...}".
std::string sample_text(const json::Value& value);

// For each name of `fields` that the object `value` has, in list order, one
// sample text. Empty for a value that is not an object.
TextListMap extract_sample_values(const json::Value& value, const std::vector<std::string>& fields);

// Each list of `samples` cut to its five smallest distinct texts, ascending
// by bytes, for the result documents.
TextListMap smallest_distinct_samples(const TextListMap& samples);

}  // namespace morvane
