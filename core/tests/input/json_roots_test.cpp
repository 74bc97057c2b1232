#include "input/json_roots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"

namespace morvane {
namespace {

json::Value document(const std::string& text) {
  Result<json::Value> read = json::parse(text);
  EXPECT_TRUE(read) << text;
  return std::move(read).value();
}

TEST(JsonDocument, MapDetection) {
  struct Case {
    std::string text;
    bool map;
  };
  const Case cases[] = {
      {R"({"a": {}, "b": {"x": 1}, "c": 3})", true},  // 2 of 3
      {R"({"a": {}, "b": 3})", false},                // 0.5 is not more than half
      {R"({"a": {}})", false},                        // fewer than two members
      {R"({"a": {}, "b": {}})", true},
      {R"([{}, {}])", false},
      {R"("x")", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_json_map(document(c.text)), c.map) << c.text;
}

TEST(JsonDocument, RootValuesAndTheirMessage) {
  // A map's member values in key order; a repeated key keeps its last value.
  auto map = root_values(document(R"({"b": {"k": 2}, "a": {"j": 1}, "b": {"k": 3}})"));
  ASSERT_TRUE(map) << map.error();
  ASSERT_EQ(map.value().size(), 2u);
  EXPECT_EQ(json::to_compact(map.value()[0]), R"({"j":1})");
  EXPECT_EQ(json::to_compact(map.value()[1]), R"({"k":3})");

  auto array = root_values(document(" [1, \"x\", {}] \n"));
  ASSERT_TRUE(array) << array.error();
  ASSERT_EQ(array.value().size(), 3u);
  EXPECT_EQ(array.value()[0], json::Value(std::uint64_t{1}));
  // An object that is no map is the one value.
  auto object = root_values(document(R"({"a": {}, "b": 3})"));
  ASSERT_TRUE(object);
  ASSERT_EQ(object.value().size(), 1u);
  EXPECT_EQ(json::to_compact(object.value()[0]), R"({"a":{},"b":3})");

  for (const char* text : {"3", R"("x")", "null"}) {
    EXPECT_EQ(root_values(document(text)).error(), "Expected JSON array or object, got other type") << text;
  }
}

}  // namespace
}  // namespace morvane
