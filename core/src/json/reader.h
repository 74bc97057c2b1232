// The JSON reader: one whole document from UTF-8 text.
#pragma once

#include <string_view>

#include "json/value.h"
#include "morvane/result.h"

namespace morvane::json {

// Reads one whole document. Errors read "{} at line {} column {}": the line
// counts from 1, the column counts characters from 1 on that line, and both
// give the place where reading stopped. A text, array or object larger than
// a value holds (kMaxSize bytes, elements or members, a repeated key counting
// once) is refused at its opening quote, bracket or brace, as "string too
// long", "too many elements in a list" or "too many members in an object".
Result<Value> parse(std::string_view text);

// As parse, with `max_size` in place of kMaxSize: a limit tests can reach.
Result<Value> parse_with_max_size(std::string_view text, std::size_t max_size);

}  // namespace morvane::json
