#include "input/json_roots.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "json/writer.h"

namespace morvane {
namespace {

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
      {"not json", false},
      {R"({"a": {}, "b": {}} x)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_json_map(c.text), c.map) << c.text;
}

TEST(JsonDocument, ReadersAndTheirMessages) {
  auto map = parse_json_map(R"({"b": {"k": 2}, "a": 1, "b": {"k": 3}})");
  ASSERT_TRUE(map) << map.error();
  EXPECT_EQ(map.value().second, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(map.value().first.size(), 2u);
  EXPECT_EQ(map.value().first[0], json::Value(std::uint64_t{1}));
  EXPECT_EQ(json::to_compact(map.value().first[1]), R"({"k":3})");  // a repeated key keeps its last value

  auto array = parse_json_array(" [1, \"x\", {}] \n");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array.value().size(), 3u);
  auto object = parse_json_array(R"({"a": {}, "b": 3})");
  ASSERT_TRUE(object);
  ASSERT_EQ(object.value().size(), 1u);
  EXPECT_TRUE(object.value()[0].is_object());

  struct Case {
    bool map_reader;
    std::string text, message;
  };
  const Case cases[] = {
      {false, "3", "Expected JSON array or object, got other type"},
      {false, R"("x")", "Expected JSON array or object, got other type"},
      {false, "null", "Expected JSON array or object, got other type"},
      {false, "[1] [2]", "JSON parse error: trailing characters at line 1 column 5"},
      {true, "[1]", "Expected JSON object/map, got other type"},
      {true, "{", "JSON parse error: EOF while parsing an object at line 1 column 2"},
  };
  for (const Case& c : cases) {
    const std::string error = c.map_reader ? parse_json_map(c.text).error() : parse_json_array(c.text).error();
    EXPECT_EQ(error, c.message) << c.text;
  }
}

}  // namespace
}  // namespace morvane
