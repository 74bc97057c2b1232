/*
 * Checks that regex::compile rewrites the class escapes \d, \s, \w and their negations, alone and
 * inside brackets, so they reach characters beyond ASCII. Escaped backslashes, \Q...\E quoting and
 * bracket forms keep their meaning. Each pattern is anchored with ^ and $, so a partial match
 * means the whole text matched.
 */
#include "base/unicode_regex.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <memory>
#include <string>

namespace morvane {
namespace {

TEST(UnicodeClasses, RewrittenInsideAndOutsideBrackets) {
  struct Case {
    std::string pattern, text;
    bool matches;
  };
  // Each is one character outside ASCII in UTF-8, so a match on it shows a class reaching past
  // ASCII.
  const std::string arabic_three = "\xD9\xA3", ideographic_space = "\xE3\x80\x80", e_acute = "\xC3\xA9";
  const Case cases[] = {
      {R"(^\d$)", arabic_three, true},
      {R"(^\D$)", arabic_three, false},
      {R"(^\D$)", "x", true},
      {R"(^[\d]$)", arabic_three, true},
      {R"(^[^\d]$)", arabic_three, false},
      {R"(^[^\D]$)", arabic_three, true},
      {R"(^\d$)", "\xC2\xB2", false},  // superscript two is not Nd
      {R"(^\s$)", ideographic_space, true},
      {R"(^\s$)", "\n", true},
      {R"(^\S$)", ideographic_space, false},
      {R"(^[\s]$)", "\xC2\x85", true},
      {R"(^[^\s]$)", "\xE2\x80\x8B", true},
      {R"(^[\S]$)", ideographic_space, false},
      {R"(^\w+$)", e_acute + "_" + arabic_three + "\xE4\xB8\xAD", true},
      {R"(^\w$)", "-", false},
      {R"(^\W$)", e_acute, false},
      {R"(^[\W]$)", "-", true},
      {R"(^[^\W]$)", e_acute, true},
      {R"(^[x\W]$)", e_acute, false},
      {R"(^[x\W]$)", "x", true},
      // A "-" after a class escape stays a literal.
      {R"(^[\d-z]$)", "-", true},
      {R"(^[\d-z]$)", "m", false},
      {R"(^[\s-]$)", "-", true},
      // Escaped backslashes, quoting and bracket forms are left alone.
      {R"(^\\d$)", R"(\d)", true},
      {R"(^\\\d$)", "\\" + arabic_three, true},
      {R"(^\Q\d\E\d$)", R"(\d)" + arabic_three, true},
      {R"(^\Q\d$)", R"(\d$)", true},
      {R"(^[]\d]$)", "]", true},
      {R"(^[^]\d]$)", "x", true},
      {R"(^[\]\d]+$)", "]" + arabic_three, true},
      {R"(^[[:alpha:]\d]+$)", "a" + arabic_three, true},
      {R"(^[[\d]+$)", "[" + arabic_three, true},
      {R"(^\pN$)", arabic_three, true},
      {R"(^\x{663}\d$)", arabic_three + arabic_three, true},
      {R"((?i)^[\w]$)", "\xC3\x89", true},
  };
  for (const Case& c : cases) {
    // compile returns a Result; the assert stops at the first pattern that fails to compile and
    // prints its error.
    Result<std::shared_ptr<const RE2>> re = regex::compile(c.pattern);
    ASSERT_TRUE(re) << c.pattern << ": " << re.error();
    // PartialMatch runs the compiled RE2 held by the shared pointer on the raw UTF-8 text.
    EXPECT_EQ(RE2::PartialMatch(c.text, *re.value()), c.matches) << c.pattern << " on " << c.text;
  }
}

}  // namespace
}  // namespace morvane
