// The one place where the kind of an input decides how it is read: JSON
// input is read as a document by the caller; line and block input is cut
// into entries by the entry parser made here.
#pragma once

#include <optional>

#include "input/entry_parser.h"
#include "morvane/options.h"
#include "morvane/result.h"

namespace morvane {

// The entry parser of line or block input, or none for JSON input. Fails
// with the entry parser's message for a block entry pattern that does not
// compile.
Result<std::optional<EntryParser>> entry_parser_for(const InputFormat& format);

}  // namespace morvane
