/*
 * Tests sample rendering: extract_sample_values turns each listed member of an object into one
 * text, and smallest_distinct_samples reduces each key's list to its smallest distinct texts.
 */
#include "analyses/schema_samples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/shapes_oracle.h"

namespace morvane {
namespace {

using oracle::parsed;

TEST(SampleValues, RenderEachListedMemberOnceWhole) {
  const std::string long_text(300, 'x');
  // The 300-byte string must come back whole, with no cut. Floats keep ".0" ("1.0"), 1e16 is
  // written "1e+16", the unsigned maximum is written exactly, and arrays and objects become
  // "[...]" and "{...}".
  const json::Value value = parsed(R"({"n":null,"b":true,"i":-5,"u":18446744073709551615,"f":2.5,"g":1.0,)"
                                   R"("e":1e16,"arr":[1,2],"o":{"x":1},"s":")" +
                                   long_text + "\"}");
  const TextListMap samples =
      extract_sample_values(value, {"s", "n", "b", "i", "u", "f", "g", "e", "arr", "o", "missing"});
  // "missing" is requested but absent, so it gets no entry at all.
  const TextListMap expected = {
      {"s", {long_text}}, {"n", {"null"}}, {"b", {"true"}},  {"i", {"-5"}},      {"u", {"18446744073709551615"}},
      {"f", {"2.5"}},     {"g", {"1.0"}},  {"e", {"1e+16"}}, {"arr", {"[...]"}}, {"o", {"{...}"}},
  };
  EXPECT_EQ(samples, expected);
  EXPECT_TRUE(extract_sample_values(value, {}).empty());
  // A non-object value yields no samples, even when keys are asked for.
  EXPECT_TRUE(extract_sample_values(parsed("[1]"), {"a"}).empty());
}

TEST(SampleValues, SmallestDistinctKeepsFiveInByteOrder) {
  std::vector<std::string> numbers;
  for (int i = 100; i >= 1; --i) numbers.push_back(std::to_string(i));
  const TextListMap samples = {{"n", numbers}, {"d", {"b", "a", "b", "a"}}, {"e", {}}};
  // Byte order, not number order: from "1" to "100" the five smallest are 1, 10, 100, 11 and 12.
  // Duplicates collapse, and an empty list stays as an empty entry.
  const TextListMap expected = {{"n", {"1", "10", "100", "11", "12"}}, {"d", {"a", "b"}}, {"e", {}}};
  EXPECT_EQ(smallest_distinct_samples(samples), expected);
}

}  // namespace
}  // namespace morvane
