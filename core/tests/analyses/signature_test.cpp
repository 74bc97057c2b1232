/*
 * Tests SchemaSignature. Only objects produce a signature, and a signature views its object's
 * member storage rather than copying it. The description lists keys in byte order with their
 * kinds, and nested object shapes down to the given depth. Similarity is the mean per-key score
 * over the union of both key sets, the same in either order.
 */
#include "analyses/signature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/shapes_oracle.h"

namespace morvane {
namespace {

using oracle::parsed;

TEST(SchemaSignature, OnlyObjectsHaveSignatures) {
  for (const char* text : {"null", "true", "0", "-1", "2.5", "\"s\"", "[]", "[{}]"}) {
    // An array is refused even when it holds an object, as "[{}]" shows.
    EXPECT_FALSE(SchemaSignature::from_value_with_depth(parsed(text), 3)) << text;
  }
  const json::Value empty_object = parsed("{}");
  const auto empty = SchemaSignature::from_value_with_depth(empty_object, 3);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->fields().empty());
  // An empty object and a default signature both describe as "{  }", with two spaces between the
  // braces.
  EXPECT_EQ(empty->description(), "{  }");
  EXPECT_EQ(SchemaSignature().description(), "{  }");
  // A signature is a view of its object's members, nested shapes of theirs.
  const json::Value object = parsed(R"({"a":{"b":1},"c":2})");
  const auto signature = SchemaSignature::from_value_with_depth(object, 1);
  // Equal data pointers show that members() points into the parsed object's own storage, so the
  // object must outlive its signature.
  EXPECT_EQ(signature->members().data(), object.as_object()->data());
  EXPECT_EQ(signature->nested(0)->members().data(), object.find("a")->as_object()->data());
  // Nesting spends one level of depth; index 1 is c, a number, which has no nested shape, and
  // depth 0 keeps no nested shapes at all.
  EXPECT_EQ(signature->nested(0)->depth(), 0u);
  EXPECT_FALSE(signature->nested(1));
  EXPECT_FALSE(SchemaSignature::from_value_with_depth(object, 0)->nested(0));
}

TEST(SchemaSignature, DescriptionShowsKindsAndNestedShapesDownToTheDepth) {
  struct Case {
    const char* json;
    std::size_t depth;
    const char* description;
  };
  // Each case is (json, depth, description); keys are sorted and nested objects below the depth
  // show as "object".
  const Case cases[] = {
      {R"({"id":7,"tags":["x"],"user":{"name":"n","age":1}})", 1,
       "{ id: number, tags: array, user: { age: number, name: string } }"},
      {R"({"id":7,"tags":["x"],"user":{"name":"n","age":1}})", 0, "{ id: number, tags: array, user: object }"},
      {R"({"n":null,"b":false,"i":-3,"f":1.5,"s":"x"})", 1, "{ b: bool, f: number, i: number, n: null, s: string }"},
      // The first object element of an array stands for the array.
      {R"({"m":[1,{"a":1},{"b":true}]})", 1, "{ m: { a: number } }"},
      {R"({"m":[1,2]})", 1, "{ m: array }"},
      {R"({"m":[]})", 1, "{ m: array }"},
      {R"({"a":{"b":{"c":1}}})", 1, "{ a: { b: object } }"},
      {R"({"a":{"b":{"c":1}}})", 2, "{ a: { b: { c: number } } }"},
      {R"({"a":{}})", 1, "{ a: {  } }"},
      // Byte order: upper case before lower case; keys written raw.
      {R"({"a":1,"B":null,"x.y z":"s"})", 0, "{ B: null, a: number, x.y z: string }"},
  };
  for (const Case& c : cases) {
    const json::Value object = parsed(c.json);
    const auto signature = SchemaSignature::from_value_with_depth(object, c.depth);
    ASSERT_TRUE(signature) << c.json;
    EXPECT_EQ(signature->description(), c.description) << c.json << " depth " << c.depth;
  }
  const json::Value unordered = parsed(R"({"a":1,"B":2})");
  const auto ordered = SchemaSignature::from_value_with_depth(unordered, 0);
  // fields() follows byte order too: 'B' (0x42) comes before 'a' (0x61).
  EXPECT_EQ(ordered->fields(), (std::vector<std::string>{"B", "a"}));
}

TEST(SchemaSignature, SimilarityIsTheMeanScoreOverTheUnionOfKeys) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t depth;
    double expected;
  };
  // Worked scores: {a,b} against {a,c} leaves only a matching out of three keys, 1/3. The nested u
  // sides score 1 of 2, so 0.5 at depth 1 but 1.0 at depth 0. An array-of-objects against an
  // object differs in kind and scores 0. In the last case a scores 0 and z scores 0.5, so the mean
  // is 0.25.
  const Case cases[] = {
      {R"({"a":1,"b":"x"})", R"({"a":2,"b":"y"})", 1, 1.0},
      {R"({"a":1})", R"({"a":"x"})", 1, 0.0},
      {R"({"a":1,"b":1})", R"({"a":1,"c":1})", 1, 1.0 / 3.0},
      {R"({"u":{"m":1,"n":1}})", R"({"u":{"n":1}})", 1, 0.5},
      {R"({"u":{"m":1,"n":1}})", R"({"u":{"n":1}})", 0, 1.0},
      {"{}", "{}", 1, 1.0},
      {"{}", R"({"a":1})", 1, 0.0},
      {R"({"a":1,"b":1,"c":1,"d":1})", R"({"a":1,"b":1,"c":1,"d":1,"e":1})", 0, 0.8},
      {R"({"a":1,"b":1,"c":1,"d":1,"f":1})", R"({"a":1,"b":1,"c":1,"d":1,"e":1})", 0, 4.0 / 6.0},
      // A side without a nested shape scores the pair 1.0.
      {R"({"a":[{"x":1}]})", R"({"a":[]})", 1, 1.0},
      {R"({"a":[{"x":1}]})", R"({"a":{"x":1}})", 1, 0.0},
      {R"({"a":[{"x":1}],"z":{"q":1,"r":1}})", R"({"a":[{"y":1}],"z":{"q":1}})", 1, (0.0 + 0.5) / 2.0},
  };
  for (const Case& c : cases) {
    const json::Value object_a = parsed(c.a), object_b = parsed(c.b);
    const auto a = SchemaSignature::from_value_with_depth(object_a, c.depth);
    const auto b = SchemaSignature::from_value_with_depth(object_b, c.depth);
    // Exact double comparison, run in both orders so that similarity must be symmetric bit for
    // bit.
    EXPECT_EQ(a->similarity(*b), c.expected) << c.a << " ~ " << c.b << " depth " << c.depth;
    EXPECT_EQ(b->similarity(*a), c.expected) << c.b << " ~ " << c.a << " depth " << c.depth;
  }
}

}  // namespace
}  // namespace morvane
