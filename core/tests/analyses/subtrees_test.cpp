/*
 * Tests collect_objects, which lists every object in a JSON tree in pre-order with a path, and
 * SubtreeFinder, which groups those objects into patterns by signature similarity and keeps
 * unmatched ones as singletons. The finder's patterns record counts, paths, a signature and
 * samples. Its singletons point back into the document through an index into path_names. It also
 * tests subtree_sample_text's rendering, and checks the finder against the oracle's plain version
 * on generated and shared documents.
 */
#include "analyses/subtrees.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "testing/shapes_oracle.h"
#include "testing/shared_data.h"

namespace morvane {
namespace {

using oracle::parsed;

std::vector<std::string> paths_of(const PathObjects& objects) {
  std::vector<std::string> paths;
  for (const auto& [path, object] : objects) paths.push_back(path);
  return paths;
}

// The threshold defaults to 0.8 and must be set before process.
SubtreeFinder found(const json::Value& root, double threshold = 0.8) {
  SubtreeFinder finder;
  finder.threshold = threshold;
  finder.process(root);
  return finder;
}

TEST(CollectObjects, PreOrderWithSharedArrayPathsAndRawKeys) {
  // Array elements all share "[*]" and keys are appended raw after '.', even "a.b". A parent comes
  // before its nested objects, and the number 7 and the arrays themselves get no entry.
  const json::Value root = parsed(R"([{"a":{}}, {"b":[{}], "n":1}, 7, [{"a.b":{"c":[[{}]]}}]])");
  PathObjects objects;
  collect_objects(root, "$", objects);
  EXPECT_EQ(paths_of(objects), (std::vector<std::string>{"$[*]", "$[*].a", "$[*]", "$[*].b[*]", "$[*][*]",
                                                         "$[*][*].a.b", "$[*][*].a.b.c[*][*]"}));
  // The objects are the document's own, not copies.
  const std::span<const json::Value> elements = *root.as_array();
  // The pointers are into root itself, so collected objects are valid only while root lives.
  EXPECT_EQ(objects[0].second, &elements[0]);
  EXPECT_EQ(objects[1].second, elements[0].find("a"));

  objects.clear();
  // A root object is listed at the start path itself, "$".
  collect_objects(parsed(R"({"a":{"b":{}}})"), "$", objects);
  EXPECT_EQ(paths_of(objects), (std::vector<std::string>{"$", "$.a", "$.a.b"}));
  objects.clear();
  collect_objects(parsed("[1, [2], \"x\"]"), "$", objects);
  EXPECT_TRUE(objects.empty());
}

TEST(SubtreeFinder, GroupsObjectsByFlatSignatureAtAnyDepth) {
  // Without any object there is nothing to group, so there are no patterns and no singletons.
  EXPECT_TRUE(found(parsed("[1, 2, [3]]")).patterns.empty());
  EXPECT_TRUE(found(parsed("[1, 2, [3]]")).singletons.empty());

  // Same keys and kinds, different nested objects: one pattern; the nested
  // objects group on their own.
  const json::Value root = parsed(R"([{"id":1,"u":{"p":1,"q":1}}, {"id":2,"u":{"z":"x"}},
                                      {"id":3,"u":{"p":2,"q":2}}])");
  const SubtreeFinder finder = found(root);
  ASSERT_EQ(finder.patterns.size(), 2u);
  EXPECT_EQ(finder.patterns[0].count, 3u);
  EXPECT_EQ(finder.patterns[0].paths, (std::vector<std::string>{"$[*]"}));
  EXPECT_EQ(finder.patterns[0].signature.description(), "{ id: number, u: object }");
  EXPECT_EQ(finder.patterns[1].count, 2u);
  EXPECT_EQ(finder.patterns[1].paths, (std::vector<std::string>{"$[*].u"}));
  ASSERT_EQ(finder.singletons.size(), 1u);
  // A singleton stores an index into path_names rather than the path string.
  EXPECT_EQ(finder.path_names[finder.singletons[0].path], "$[*].u");
  EXPECT_EQ(finder.singletons[0].object, (*root.as_array())[1].find("u"));
}

TEST(SubtreeFinder, ThresholdOrderAndSingletons) {
  struct Case {
    const char* root;
    double threshold;
    std::vector<std::size_t> counts;      // of the patterns
    std::vector<std::string> singletons;  // their paths
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Worked cases: 4 of 5 keys give 0.8 and join, while 4 of 6 do not. In the third case the two
  // outer {} and the nested a:{} make one pattern of 3, leaving {"a":{}} alone at "$[*]". In the
  // fourth, the {k} and {m} objects pair up across different paths, and the root stays a
  // singleton. 1.01 exceeds any score and NaN compares false, so nothing groups.
  const Case cases[] = {
      {R"([{"a":1,"b":1,"c":1,"d":1,"e":1}, {"a":1,"b":1,"c":1,"d":1}])", 0.8, {2}, {}},
      {R"([{"a":1,"b":1,"c":1,"d":1,"e":1}, {"a":1,"b":1,"c":1,"d":1,"f":1}])", 0.8, {}, {"$[*]", "$[*]"}},
      {R"([{}, {"a":{}}, {}])", 0.8, {3}, {"$[*]"}},
      {R"({"x":{"k":1}, "y":[{"k":2}, {"m":1}], "z":{"m":2}})", 0.8, {2, 2}, {"$"}},
      {R"([{"a":1}, {"a":2}])", 1.0, {2}, {}},
      {R"([{"a":1}, {"a":2}])", 1.01, {}, {"$[*]", "$[*]"}},
      {R"([{"a":1}, {"b":2}])", 0.0, {2}, {}},
      {R"([{"a":1}, {"a":2}, {"b":{}}])", nan, {}, {"$[*]", "$[*]", "$[*]", "$[*].b"}},
  };
  for (const Case& c : cases) {
    const SubtreeFinder finder = found(parsed(c.root), c.threshold);
    std::vector<std::size_t> counts;
    for (const SubtreePattern& pattern : finder.patterns) counts.push_back(pattern.count);
    EXPECT_EQ(counts, c.counts) << c.root << " threshold " << c.threshold;
    EXPECT_EQ(paths_of(oracle::singletons_of(finder)), c.singletons) << c.root << " threshold " << c.threshold;
  }
}

// Members score 0.8 (four of five keys) or 5/6 (with z) against the founder, so all 7 join.
// Samples take the first five members having each key, in member order, with duplicates kept. e
// comes from members 0, 2 and 5 as "1", "3", "2". z, outside the founding signature, gets no
// entry.
TEST(SubtreeFinder, SamplesTheFirstFiveMembersThatHaveEachKey) {
  const SubtreeFinder finder = found(parsed(R"([{"a":1,"b":1,"c":1,"d":1,"e":1},
      {"a":2,"b":1,"c":1,"d":1}, {"a":3,"b":1,"c":1,"d":1,"e":3,"z":1}, {"a":4,"b":1,"c":1,"d":1},
      {"a":5,"b":1,"c":1,"d":1}, {"a":6,"b":1,"c":1,"d":1,"e":2}, {"a":7,"b":1,"c":1,"d":1}])"));
  ASSERT_EQ(finder.patterns.size(), 1u);
  const SubtreePattern& pattern = finder.patterns[0];
  EXPECT_EQ(pattern.count, 7u);
  const TextListMap expected = {{"a", {"1", "2", "3", "4", "5"}},
                                {"b", {"1", "1", "1", "1", "1"}},
                                {"c", {"1", "1", "1", "1", "1"}},
                                {"d", {"1", "1", "1", "1", "1"}},
                                {"e", {"1", "3", "2"}}};
  EXPECT_EQ(pattern.sample_values, expected);
}

TEST(SubtreeSampleText, CutsLongStringsAndWritesSmallIntegerArrays) {
  const std::string ascii150(150, 'a');
  // 149 ASCII bytes then a two-byte character across the 150-byte mark.
  const std::string split = std::string(149, 'b') + "\xC3\xA9" + "tail";
  struct Case {
    std::string json;
    std::string text;
  };
  // Strings up to 150 bytes stay whole; longer ones are cut to 150 bytes plus an ellipsis. The cut
  // backs off to 149 when a two-byte character spans the mark. Arrays of at most 8 integers within
  // int64 are written out with ", ". Nine elements, 2^63, any float (even 1.0), strings and nested
  // arrays give "[...]".
  const Case cases[] = {
      {"\"" + ascii150 + "\"", ascii150},
      {"\"" + ascii150 + "z\"", ascii150 + "\u2026"},
      {"\"" + split + "\"", std::string(149, 'b') + "\u2026"},
      {"\"\"", ""},
      {"[1,2,3,4,5,6,7,8]", "[1, 2, 3, 4, 5, 6, 7, 8]"},
      {"[1,2,3,4,5,6,7,8,9]", "[...]"},
      {"[]", "[]"},
      {"[-3, 9223372036854775807]", "[-3, 9223372036854775807]"},
      {"[9223372036854775808]", "[...]"},
      {"[1.0, 2]", "[...]"},
      {"[1.5]", "[...]"},
      {"[\"a\"]", "[...]"},
      {"[[1]]", "[...]"},
      {"{\"a\":1}", "{...}"},
      {"null", "null"},
      {"false", "false"},
      {"-12", "-12"},
      {"2.5", "2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(subtree_sample_text(parsed(c.json)), c.text) << c.json;
}

TEST(SubtreeFinder, AgreesWithPlainFirstFitOnGeneratedDocuments) {
  const double thresholds[] = {0.0, 0.3, 0.5, 0.8, 0.9, 1.0, 1.5, std::numeric_limits<double>::quiet_NaN()};
  for (std::uint64_t seed : {3u, 4u}) {
    json::Array elements;
    // 300 generated objects become the root's elements, followed by one object nested through
    // arrays and empty objects.
    for (json::Value& value : oracle::generated_objects(300, 100, seed)) elements.push_back(std::move(value));
    elements.push_back(parsed(R"({"deep":{"er":[{"k1":1},{"k2":{}}]}, "list":[[{}]]})"));
    const json::Value root(std::move(elements));
    for (double threshold : thresholds) {
      const std::string context = "seed " + std::to_string(seed) + " threshold " + std::to_string(threshold);
      const oracle::PlainSubtrees plain = oracle::plain_subtrees(root, threshold);
      // Over the root, and over its elements as the values of a call.
      SubtreeFinder over_values;
      over_values.threshold = threshold;
      // Processing the elements as a list must give exactly what processing the root array gives,
      // paths included.
      over_values.process(*root.as_array());
      for (const SubtreeFinder& fast : {found(root, threshold), over_values}) {
        EXPECT_EQ(oracle::singletons_of(fast), plain.singletons) << context;
        ASSERT_EQ(fast.patterns.size(), plain.patterns.size()) << context;
        for (std::size_t i = 0; i < fast.patterns.size(); ++i) {
          EXPECT_EQ(fast.patterns[i].count, plain.patterns[i].count) << context;
          EXPECT_EQ(fast.patterns[i].paths, plain.patterns[i].paths) << context;
          EXPECT_EQ(fast.patterns[i].signature.description(), plain.patterns[i].signature.description()) << context;
          EXPECT_EQ(fast.patterns[i].sample_values, plain.patterns[i].sample_values) << context;
        }
      }
    }
  }
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

TEST(SubtreeFinder, SharedDocumentsPlaceEveryObjectOnce) {
  for (const char* name : {"json/twitter.json", "json/citm_catalog.json"}) {
    const std::optional<std::string> text = testing::data_file(name);
    if (!text) GTEST_SKIP() << "shared data folder absent: " << name;
    json::Array values;
    // The document is wrapped in a one-element array, so its top object's path is "$[*]".
    values.push_back(parsed(*text));
    const json::Value root(std::move(values));
    PathObjects objects;
    collect_objects(root, "$", objects);
    const SubtreeFinder fast = found(root);
    std::size_t placed = fast.singletons.size();
    // Singletons plus every pattern's count must equal the objects collect_objects finds, so each
    // object is placed exactly once.
    for (const SubtreePattern& pattern : fast.patterns) placed += pattern.count;
    EXPECT_EQ(placed, objects.size()) << name;
    EXPECT_FALSE(fast.patterns.empty()) << name;

    const oracle::PlainSubtrees plain = oracle::plain_subtrees(root, 0.8);
    EXPECT_EQ(oracle::singletons_of(fast), plain.singletons) << name;
    ASSERT_EQ(fast.patterns.size(), plain.patterns.size()) << name;
    for (std::size_t i = 0; i < plain.patterns.size(); ++i) {
      EXPECT_EQ(fast.patterns[i].paths, plain.patterns[i].paths) << name;
      EXPECT_EQ(fast.patterns[i].sample_values, plain.patterns[i].sample_values) << name;
    }
  }
}

}  // namespace
}  // namespace morvane
