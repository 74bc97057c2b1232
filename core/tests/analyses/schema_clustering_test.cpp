/*
 * Tests SchemaClusterer, which groups the object values of a list into clusters by signature
 * similarity and skips every other value. Each object joins the first cluster whose founding
 * signature meets the threshold; otherwise it founds a new cluster. Clusters are then ordered by
 * size, with ties broken by their first members. The helpers set threshold and depth before
 * process is called and read entry indices back through the oracle's cluster view. The later tests
 * check that the fast grouping matches the oracle's plain first-fit on generated and shared
 * documents, down to descriptions and samples.
 */
#include "analyses/schema_clustering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/shapes_oracle.h"
#include "testing/shared_data.h"

namespace morvane {
namespace {

using oracle::parsed;

// Indices in the expectations are positions in this parsed array, so non-object elements still
// take up numbers.
std::vector<json::Value> values_of(const char* array_text) { return parsed(array_text).take_elements(); }

// Keeps only each cluster's entry-index list, in the clusterer's cluster order, so whole
// clusterings can be compared with one EXPECT_EQ.
std::vector<std::vector<std::uint32_t>> members_of(const SchemaClusterer& clusterer) {
  std::vector<std::vector<std::uint32_t>> members;
  for (const oracle::PlainCluster& cluster : oracle::clusters_of(clusterer)) members.push_back(cluster.entry_indices);
  return members;
}

// Threshold and depth must be set before process, because process reads them while it groups.
SchemaClusterer clustered(const std::vector<json::Value>& values, double threshold, std::size_t depth) {
  SchemaClusterer clusterer;
  clusterer.threshold = threshold;
  clusterer.depth = depth;
  clusterer.process(values);
  return clusterer;
}

TEST(SchemaClusterer, OnlyObjectValuesTakePart) {
  // The last element holds an object but is itself an array, so no value qualifies and no cluster
  // is formed.
  EXPECT_EQ(clustered(values_of(R"([1, "a", null, [{}]])"), 0.8, 1).cluster_count(), 0u);
  const std::vector<json::Value> values = values_of(R"([1, {"a":1}, "x", {"a":2}])");
  const SchemaClusterer mixed = clustered(values, 0.8, 1);
  // The objects sit at positions 1 and 3; the number and the string between them are skipped but
  // keep their indices.
  EXPECT_EQ(members_of(mixed), (std::vector<std::vector<std::uint32_t>>{{1, 3}}));
}

TEST(SchemaClusterer, FirstFitAgainstTheFoundingSignature) {
  struct Case {
    const char* values;
    double threshold;
    std::size_t depth;
    std::vector<std::vector<std::uint32_t>> members;
  };
  // Worked scores: four shared keys over a union of five give 0.8, which meets 0.8, so the
  // threshold test is inclusive. Four over a union of six give about 0.667. At depth 0 both users
  // read as object, which gives 1.0. At depth 1 the user shapes share nothing, so the score is (1
  // + 0) / 2 = 0.5. A threshold of 1.5 can never be met, and NaN compares false, so both leave
  // every object alone.
  const Case cases[] = {
      // Four of five keys: exactly 0.8 joins.
      {R"([{"a":1,"b":1,"c":1,"d":1,"e":1}, {"a":1,"b":1,"c":1,"d":1}])", 0.8, 0, {{0, 1}}},
      // Four of six does not.
      {R"([{"a":1,"b":1,"c":1,"e":1,"f":1}, {"a":1,"b":1,"c":1,"d":1}])", 0.8, 0, {{0}, {1}}},
      // Nested shapes count from depth 1 on.
      {R"([{"id":1,"user":{"m":1,"n":1,"o":1}}, {"id":2,"user":{"p":1}}])", 0.8, 0, {{0, 1}}},
      {R"([{"id":1,"user":{"m":1,"n":1,"o":1}}, {"id":2,"user":{"p":1}}])", 0.8, 1, {{0}, {1}}},
      // The first qualifying cluster wins over a more similar later one
      // (0.5 against the first founder, 0.8 against the second).
      {R"([{"a":1,"b":1}, {"a":1,"b":1,"c":1,"d":1,"x":1}, {"a":1,"b":1,"c":1,"d":1}])", 0.5, 0, {{0, 2}, {1}}},
      // Larger clusters first; equal sizes in the order of their first members.
      {R"([{"x":1}, {"y":1}, {"z":1}, {"y":2}, {"z":2}])", 0.8, 0, {{1, 3}, {2, 4}, {0}}},
      // Empty objects are alike and unlike everything else.
      {R"([{}, {"a":1}, {}])", 0.8, 1, {{0, 2}, {1}}},
      {R"([{"a":1}, {"b":"x"}])", 0.0, 1, {{0, 1}}},
      {R"([{"a":1}, {"a":2}])", 1.0, 1, {{0, 1}}},
      {R"([{"a":1}, {"a":2}])", 1.5, 1, {{0}, {1}}},
      {R"([{"a":1}, {"a":2}])", std::numeric_limits<double>::quiet_NaN(), 1, {{0}, {1}}},
  };
  // Each case builds a fresh clusterer; the streamed text names the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(members_of(clustered(values_of(c.values), c.threshold, c.depth)), c.members)
        << c.values << " threshold " << c.threshold << " depth " << c.depth;
  }
}

TEST(SchemaClusterer, SamplesAreTheSmallestDistinctTextsOfEveryMembersKeys) {
  // Keys in first-seen order over members of changing shapes.
  const std::vector<json::Value> values =
      values_of(R"([{"a":1,"b":"x","c":1,"d":1,"e":1}, 5, {"a":1,"b":"x","c":1,"d":1,"z":[1]},
                    {"a":2,"b":"y","c":1,"d":1,"e":{}}])");
  // Object 2 swaps e for z: 4 of 6 keys, about 0.667. Object 3's e is an object rather than a
  // number: 4 of 5, 0.8. Both reach 0.6, and the number at index 1 is skipped.
  const SchemaClusterer clusterer = clustered(values, 0.6, 0);
  ASSERT_EQ(clusterer.cluster_count(), 1u);
  EXPECT_EQ(std::vector<std::uint32_t>(clusterer.entry_indices(0).begin(), clusterer.entry_indices(0).end()),
            (std::vector<std::uint32_t>{0, 2, 3}));
  // The signature stays the founder's, so z, which came only with a later member, is not among its
  // fields.
  EXPECT_EQ(clusterer.signature(0).fields(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // Samples still cover z, and equal texts collapse, so a has "1" once. "1" sorts before "{...}"
  // because '1' is a smaller byte than '{'.
  const TextListMap expected = {{"a", {"1", "2"}}, {"b", {"x", "y"}},     {"c", {"1"}},
                                {"d", {"1"}},      {"e", {"1", "{...}"}}, {"z", {"[...]"}}};
  EXPECT_EQ(clusterer.sample_values(0), expected);
}

// ASSERT_EQ on the cluster count returns from this helper only, so a size mismatch skips the
// per-cluster checks but not later calls.
void expect_same_clusters(const SchemaClusterer& fast, const std::vector<oracle::PlainCluster>& plain,
                          const std::string& context) {
  const std::vector<oracle::PlainCluster> clusters = oracle::clusters_of(fast);
  ASSERT_EQ(clusters.size(), plain.size()) << context;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    EXPECT_EQ(clusters[i].entry_indices, plain[i].entry_indices) << context << " cluster " << i;
    EXPECT_EQ(clusters[i].description, plain[i].description) << context << " cluster " << i;
    EXPECT_EQ(clusters[i].sample_values, plain[i].sample_values) << context << " cluster " << i;
  }
}

TEST(SchemaClusterer, AgreesWithPlainFirstFitOnGeneratedDocuments) {
  // -1.0 and 0.0 let every object join the first cluster, 1.5 and NaN let none join; the others
  // fall in between.
  const double thresholds[] = {-1.0, 0.0, 0.3, 0.5, 0.8, 0.9, 1.0, 1.5, std::numeric_limits<double>::quiet_NaN()};
  for (std::uint64_t seed : {1u, 2u}) {
    std::vector<json::Value> values = oracle::generated_objects(400, 120, seed);
    // A number is inserted at position 7, so every later object index is shifted by one, and the
    // trailing empty object can only cluster with other empty objects.
    values.insert(values.begin() + 7, json::Value(std::uint64_t{3}));
    values.push_back(parsed("{}"));
    for (std::size_t depth : {0u, 1u, 2u}) {
      for (double threshold : thresholds) {
        const std::string context = "seed " + std::to_string(seed) + " depth " + std::to_string(depth) + " threshold " +
                                    std::to_string(threshold);
        expect_same_clusters(clustered(values, threshold, depth),
                             oracle::plain_schema_clusters(values, threshold, depth), context);
      }
    }
  }
}

// 3000 objects in all. Two objects from the same round share only n, which gives 1 of 3 keys,
// about 0.333. The same i in the next round repeats the shape exactly, which gives 1.0.
TEST(SchemaClusterer, AgreesWithPlainFirstFitOverThousandsOfShapes) {
  // A key of its own per object, twice over: the grouper's records run over
  // many pages and every shape is met again.
  std::vector<json::Value> values;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 1500; ++i) {
      // For example, i = 5 in round 1 gives {"k5":1,"n":{"m":1}}.
      values.push_back(parsed("{\"k" + std::to_string(i) + "\":" + std::to_string(round) + ",\"n\":{\"m\":1}}"));
    }
  }
  // At depth 1 the nested n shapes are identical, so n always scores 1 and only the k keys decide
  // membership.
  for (double threshold : {0.5, 0.8}) {
    expect_same_clusters(clustered(values, threshold, 1), oracle::plain_schema_clusters(values, threshold, 1),
                         "threshold " + std::to_string(threshold));
  }
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// The test is skipped when the data file cannot be read.
TEST(SchemaClusterer, SharedDocumentsPlaceEveryObjectValueOnce) {
  struct Case {
    const char* file;
    const char* member;  // the list of values: this member's elements, or all member values
  };
  for (const Case& c : {Case{"json/twitter.json", "statuses"}, Case{"json/citm_catalog.json", nullptr}}) {
    const std::optional<std::string> text = testing::data_file(c.file);
    if (!text) GTEST_SKIP() << "shared data folder absent: " << c.file;
    const json::Value document = parsed(*text);
    std::vector<json::Value> values;
    if (c.member != nullptr) {
      // This assumes the named member exists and holds an array; its elements become the values.
      values.assign(document.find(c.member)->as_array()->begin(), document.find(c.member)->as_array()->end());
    } else {
      // citm_catalog's top-level member values are taken in member order, whatever their kinds.
      for (const json::Member& member : *document.as_object()) values.push_back(member.value);
    }
    std::size_t objects = 0;
    for (const json::Value& value : values) objects += value.is_object() ? 1 : 0;
    for (double threshold : {0.5, 0.8}) {
      for (std::size_t depth : {0u, 1u}) {
        const SchemaClusterer fast = clustered(values, threshold, depth);
        std::vector<std::uint32_t> placed;
        for (std::size_t cluster = 0; cluster < fast.cluster_count(); ++cluster) {
          placed.insert(placed.end(), fast.entry_indices(cluster).begin(), fast.entry_indices(cluster).end());
        }
        // After sorting, adjacent_find finds no equal neighbours, so no index was placed twice.
        // Matching the object count then shows every object value was placed exactly once.
        std::sort(placed.begin(), placed.end());
        EXPECT_EQ(std::adjacent_find(placed.begin(), placed.end()), placed.end()) << c.file;
        EXPECT_EQ(placed.size(), objects) << c.file;
        expect_same_clusters(fast, oracle::plain_schema_clusters(values, threshold, depth),
                             std::string(c.file) + " threshold " + std::to_string(threshold));
      }
    }
  }
}

}  // namespace
}  // namespace morvane
