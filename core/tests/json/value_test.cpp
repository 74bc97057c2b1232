#include "json/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "json/reader.h"
#include "json/writer.h"

namespace morvane::json {
namespace {

TEST(JsonValue, FindSetMemberAndEquality) {
  Object object;
  set_member(object, "m", Value(std::uint64_t{1}));
  set_member(object, "a", Value("x"));
  set_member(object, "z", Value(Null{}));
  set_member(object, "m", Value(2.0));
  Value value(object);
  EXPECT_EQ(to_compact(value), "{\"a\":\"x\",\"m\":2.0,\"z\":null}");
  ASSERT_NE(value.find("m"), nullptr);
  EXPECT_EQ(*value.find("m"), Value(2.0));
  EXPECT_EQ(value.find("b"), nullptr);
  EXPECT_EQ(Value(Array{}).find("a"), nullptr);
  *value.find("a") = Value(true);
  EXPECT_EQ(*value.find("a"), Value(true));

  // Numbers compare by form and value.
  EXPECT_NE(Value(std::uint64_t{1}), Value(std::int64_t{1}));
  EXPECT_NE(Value(std::uint64_t{1}), Value(1.0));
  EXPECT_NE(Value(std::nan("")), Value(std::nan("")));
  EXPECT_EQ(parse("[1,-1,1.5,{\"a\":[]}]").value(), Value(Array{Value(std::uint64_t{1}), Value(std::int64_t{-1}),
                                                                Value(1.5), Value(Object{{"a", Value(Array{})}})}));
}

// Texts of every length around the sizes held inline, with bytes that all
// differ (zero among them), keep each byte through copies and moves, also
// once the text they were copied from is gone.
TEST(JsonValue, TextsOfEveryLengthKeepTheirBytes) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(i * 37 + size);
    String copied;
    String assigned;
    {
      const String key(text);
      EXPECT_EQ(key.view(), text) << size;
      EXPECT_EQ(key.size(), size);
      EXPECT_EQ(key.empty(), size == 0);
      String copy(key);
      copied = std::move(copy);
      assigned = key;
    }
    String moved(std::move(copied));
    EXPECT_EQ(moved, text) << size;
    EXPECT_EQ(assigned, text) << size;
    assigned = String("replaced");
    EXPECT_EQ(moved, text) << size;

    const Value value(text);
    EXPECT_EQ(value.as_string(), text) << size;
    const Value copy(value);
    EXPECT_EQ(copy.as_string(), text) << size;
  }
}

}  // namespace
}  // namespace morvane::json
