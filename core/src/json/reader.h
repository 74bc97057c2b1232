// The JSON reader: one whole document from UTF-8 text.
#pragma once

#include <string_view>

#include "json/value.h"
#include "morvane/result.h"

namespace morvane::json {

// Reads one whole document. Errors read "{} at line {} column {}": the line
// counts from 1, the column counts characters from 1 on that line, and both
// give the place where reading stopped.
Result<Value> parse(std::string_view text);

}  // namespace morvane::json
