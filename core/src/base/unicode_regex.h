// Compiling regular expressions with Unicode-aware classes.
//
// RE2's own \d \s \w are ASCII. Here \d is any decimal digit (general
// category Nd), \s any White_Space character and \w any word character
// (Alphabetic, marks, Nd, Pc, Join_Control); \D \S \W are their complements.
// The classes come from the same Unicode data as base/text.h, so a
// pattern and the text helpers agree on every character.
//
// The file is not called regex.h: on the include path that name would hide
// the POSIX <regex.h> that GoogleTest and others include.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <re2/re2.h>

#include "morvane/result.h"

namespace morvane::regex {

// The pattern with \d \D \s \S \w \W replaced by explicit Unicode classes,
// outside and inside brackets; every other escape and \Q...\E quoting is
// kept as written.
std::string with_unicode_classes(std::string_view pattern);

// The options every pattern of the library is compiled with: UTF-8,
// leftmost-first, case-sensitive, "." stops at "\n" while classes such as
// \s may match it, "^" and "$" only at the start and end of the text, and no
// logging.
RE2::Options options();

// Compiles `pattern` after rewriting its classes. The error is RE2's own
// text for the pattern as written.
Result<std::shared_ptr<const RE2>> compile(std::string_view pattern);

}  // namespace morvane::regex
