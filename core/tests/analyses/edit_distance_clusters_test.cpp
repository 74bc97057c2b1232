#include "analyses/edit_distance_clusters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing/edit_distance_texts.h"
#include "testing/full_table_distance.h"
#include "testing/line_entries.h"

namespace morvane {
namespace {

using testing::block_entry;
using testing::full_table_distance;
using testing::kAscii;
using testing::kMultiByte;
using testing::line_entries;
using testing::TextGenerator;

// ---- Plain algorithms the fast ones must match -------------------------------

// Normalised distance of every pair: full-table distance over the longer
// byte length, 0.0 for two empty texts.
using DistanceMatrix = std::vector<std::vector<double>>;
DistanceMatrix normalised_distances(const std::vector<Entry>& entries) {
  DistanceMatrix d(entries.size(), std::vector<double>(entries.size()));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    for (std::size_t l = k + 1; l < entries.size(); ++l) {
      const std::string a = entries[k].content(), b = entries[l].content();
      const double m = static_cast<double>(std::max(a.size(), b.size()));
      d[k][l] = m == 0 ? 0.0 : static_cast<double>(full_table_distance(a, b)) / m;
    }
  }
  return d;
}

std::vector<Cluster> plain_leader_pass(const std::vector<Entry>& entries, const DistanceMatrix& distance,
                                       double threshold) {
  std::vector<Cluster> clusters;
  std::vector<bool> taken(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (taken[k]) continue;
    taken[k] = true;
    Cluster c{entries[k].content(), {k}, entries[k].line_numbers()};
    for (std::size_t l = k + 1; l < entries.size(); ++l) {
      if (taken[l] || !(distance[k][l] <= threshold)) continue;
      taken[l] = true;
      c.members.push_back(l);
      for (auto n : entries[l].line_numbers()) c.line_numbers.push_back(n);
    }
    clusters.push_back(std::move(c));
  }
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const Cluster& a, const Cluster& b) { return a.members.size() > b.members.size(); });
  return clusters;
}

// Two entries cluster together exactly when their normalised distance
// (character distance over the longer byte length) is within the threshold.
TEST(EditDistanceClusterer, JoinsAtTheInclusiveThreshold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string_view a, b;
    double threshold;
    bool joins;
  };
  const Case cases[] = {
      {"ab", "ac", 0.5, true},
      {"ab", "ac", 0.49, false},
      {"abc", "abd", 0.34, true},
      {"abc", "abd", 0.33, false},
      {"abc", "abd", 1.0 / 3.0, true},
      {"h\xC3\xA9llo", "hello", 1.0 / 6.0, true},  // 1 / 6 bytes, not 1 / 5
      {"h\xC3\xA9llo", "hello", 0.19, true},
      {"h\xC3\xA9llo", "hello", 0.166, false},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xA8", 1.0 / 6.0, true},  // 日本 / 日木
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xA8", 0.16, false},
      {"", "abc", 1.0, true},
      {"", "abc", 0.999, false},
      {"\xC3\xA9", "", 0.999, false},
      {"", "", 0.0, true},
      {"", "", -0.1, false},
      {"same", "same", 0.0, true},
      {"same", "same", -0.0001, false},
      {"same", "same", nan, false},
      {"abc", "xyz", 1.0, true},
      {"abc", "xyz", 25.0, true},
      {"abc", "xyz", std::numeric_limits<double>::infinity(), true},
  };
  for (const Case& c : cases) {
    EditDistanceClusterer clusterer;
    clusterer.threshold = c.threshold;
    clusterer.process(line_entries({c.a, c.b}));
    EXPECT_EQ(clusterer.clusters.size(), c.joins ? 1u : 2u) << c.a << " | " << c.b << " at " << c.threshold;
  }
}

TEST(EditDistanceClusterer, ComparesWithTheLeaderOnly) {
  EditDistanceClusterer clusterer;
  clusterer.threshold = 0.25;
  clusterer.process(line_entries({"aaaa", "aaab", "aabb"}));
  ASSERT_EQ(clusterer.clusters.size(), 2u);
  EXPECT_EQ(clusterer.clusters[0].members, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(clusterer.clusters[0].representative, "aaaa");
  EXPECT_EQ(clusterer.clusters[1].members, (std::vector<std::uint64_t>{2}));
}

TEST(EditDistanceClusterer, OrdersBySizeThenLeaderAndConcatenatesLineNumbers) {
  std::vector<Entry> entries;
  entries.push_back(block_entry({"x1", "x2"}, 3));     // 0: leads {0, 3}
  entries.push_back(Entry::from_line("qqqqqqqq", 5));  // 1: alone
  entries.push_back(Entry::from_line("kkkkkkkk", 6));  // 2: leads {2, 4, 5}, formed later but larger
  entries.push_back(Entry::from_line("x1\nx3", 9));    // 3: one line holding a line break
  entries.push_back(Entry::from_line("kkkkkkkz", 10));
  entries.push_back(Entry::from_line("kkkkkkzz", 11));
  entries.push_back(Entry::from_line("mmmmmmmm", 12));  // 6: alone, after 1
  EditDistanceClusterer clusterer;
  clusterer.threshold = 0.25;
  clusterer.process(entries);
  ASSERT_EQ(clusterer.clusters.size(), 4u);
  EXPECT_EQ(clusterer.clusters[0].members, (std::vector<std::uint64_t>{2, 4, 5}));
  EXPECT_EQ(clusterer.clusters[1].members, (std::vector<std::uint64_t>{0, 3}));
  EXPECT_EQ(clusterer.clusters[1].representative, "x1\nx2");
  EXPECT_EQ(clusterer.clusters[1].line_numbers, (std::vector<std::uint64_t>{3, 4, 9}));
  EXPECT_EQ(clusterer.clusters[2].members, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(clusterer.clusters[3].members, (std::vector<std::uint64_t>{6}));
}

TEST(EditDistanceClusterer, NoEntriesLeaveTheClustersUntouched) {
  EditDistanceClusterer clusterer;
  clusterer.process({});
  EXPECT_TRUE(clusterer.clusters.empty());
}

TEST(EditDistanceClusterer, MatchesThePlainLeaderPassOnGeneratedEntries) {
  TextGenerator gen(3);
  for (const auto* alphabet : {&kAscii, &kMultiByte}) {
    // A few families of near texts, shuffled, with empty and two-line entries.
    std::vector<std::string> bases;
    for (std::size_t i = 0; i < 6; ++i) bases.push_back(gen.random(10 + gen.pick(90), *alphabet));
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 70; ++i) {
      const std::string& base = bases[gen.pick(bases.size())];
      texts.push_back(i % 17 == 0 ? std::string() : gen.mutate(base, gen.pick(base.size() / 2 + 1), *alphabet));
    }
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      entries.push_back(i % 5 == 0 ? block_entry({texts[i], texts[(i + 1) % texts.size()]}, 1 + 2 * i)
                                   : Entry::from_line(texts[i], 1 + 2 * i));
    }
    const DistanceMatrix distances = normalised_distances(entries);
    for (double threshold : {-1.0, 0.0, 0.1, 0.2, 0.3, 0.45, 0.7, 1.0}) {
      EditDistanceClusterer clusterer;
      clusterer.threshold = threshold;
      clusterer.process(entries);
      const std::vector<Cluster> expected = plain_leader_pass(entries, distances, threshold);
      ASSERT_EQ(clusterer.clusters.size(), expected.size()) << threshold;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(clusterer.clusters[i].members, expected[i].members) << threshold;
        EXPECT_EQ(clusterer.clusters[i].representative, expected[i].representative) << threshold;
        EXPECT_EQ(clusterer.clusters[i].line_numbers, expected[i].line_numbers) << threshold;
      }
    }
  }
}

}  // namespace
}  // namespace morvane
