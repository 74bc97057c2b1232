// The word patterns and the timestamp-marking pattern written as regular
// expressions and run by RE2 (with \d as Unicode Nd and \s as White_Space):
// the plain reference that the hand-written scanners are compared with.
#pragma once

#include <string>
#include <string_view>

#include "words/kinds.h"

namespace morvane::oracle {

PatternKind classify(std::string_view word);
std::string preprocess_timestamps(std::string_view line);

}  // namespace morvane::oracle
