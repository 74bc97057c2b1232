// Field discovery: what an input holds, before any analysis runs.
//
// For JSON input every leaf field by its path ($.user.name, $[*].tags[*]),
// with the kinds of value found there, how many distinct values it takes, a
// few samples and how often it is present, and a suggested path selection
// for the pipeline. For line and block input the same figures for each word
// position of the entries' first lines, named slot[0], slot[1], ...
#pragma once

#include <string_view>

#include "discover/report.h"
#include "morvane/result.h"

namespace morvane {

struct InputFormat;

// Reads the input by its kind and describes it. Fails with "Failed to parse
// JSON: {}" for JSON input that does not read, and with the entry parser's
// message for a block entry pattern that does not compile.
Result<DiscoverOutput> discover(std::string_view input, const InputFormat& input_format);

}  // namespace morvane
