/*
 * Checks how discovered fields record value types, samples and cardinality on JSON arrays. Types
 * are listed by name, samples come in first-seen order and are capped, cardinality stops at 10000,
 * and long texts are cut before they count as distinct.
 */
#include "discover/field_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/discovered_fields.h"

namespace morvane {
namespace {

using testing::discovered;
using testing::expect_fields;
using testing::texts;
using testing::type_names;

// Each type's name sorts above the one before it, so listing types in ValueType order lists them
// by name.
TEST(FieldData, TypeOrderIsByteOrderOfNames) {
  for (std::size_t t = 1; t < VALUE_TYPE_COUNT; ++t)
    EXPECT_LT(type_name(static_cast<ValueType>(t - 1)), type_name(static_cast<ValueType>(t))) << t;
}

TEST(FieldData, TypesSamplesAndCardinality) {
  std::string six;
  for (int i = 0; i < 6; ++i) six += (i ? "," : "") + std::to_string(i * 7);
  std::string many = "[";
  // 10001 distinct strings, one more than the cardinality cap.
  for (int i = 0; i < 10001; ++i) many += (i ? ",\"v" : "\"v") + std::to_string(i) + "\"";
  // Types still count once the distinct values are full.
  many += ",\"" + std::string(150, 'v') + "\",7]";
  // 100 characters of two bytes each stay whole; a 101st is cut off.
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "\u00E9";
  const std::string cut = hundred + "\u2026";

  // The number 1 appears twice, so six values give five distinct; types come by name, samples in
  // first-seen order.
  const DiscoverOutput mixed = discovered(R"([{"v":1},{"v":"a"},{"v":true},{"v":null},{"v":false},{"v":1}])");
  expect_fields(mixed,
                {{"$[*].v", {"boolean", "null", "number", "string"}, 5, {"1", "a", "true", "null", "false"}, 1.0f}});

  // Six distinct numbers keep only the first five as samples, while cardinality counts all six.
  const DiscoverOutput six_values = discovered("[" + six + "]");
  expect_fields(six_values, {{"$[*]", {"number"}, 6, {"0", "7", "14", "21", "28"}, 1.0f}});

  const DiscoverOutput capped = discovered(many);
  EXPECT_EQ(capped.fields.at(0).cardinality, 10000u);
  EXPECT_EQ(type_names(capped.fields.at(0).types), (std::vector<std::string>{"number", "string"}));
  EXPECT_EQ(texts(capped.fields.at(0).samples), (std::vector<std::string>{"v0", "v1", "v2", "v3", "v4"}));

  const DiscoverOutput long_texts =
      discovered("[\"" + hundred + "\",\"" + hundred + "x\",\"" + hundred + "y\",\"" + hundred + "\"]");
  // hundred+x and hundred+y cut to the same sample, so the four texts give two distinct values.
  expect_fields(long_texts, {{"$[*]", {"string"}, 2, {hundred, cut}, 1.0f}});

  // Samples of no bytes and of more than 255 (100 characters of four bytes).
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\U0001D11E";
  const DiscoverOutput empty_and_wide = discovered("[\"\",\"" + wide + "\",\"\",\"" + wide + "\"]");
  expect_fields(empty_and_wide, {{"$[*]", {"string"}, 2, {"", wide}, 1.0f}});
}

}  // namespace
}  // namespace morvane
