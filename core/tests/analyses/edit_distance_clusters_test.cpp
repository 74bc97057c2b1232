/*
 * Tests EditDistanceClusterer when it parses its own entries from a text. Each run is read back
 * through cluster_of, representative and each cluster's count and leader, and rebuilt as
 * PlainCluster lists. These lists are compared with a straightforward leader pass over all-pairs
 * normalised distances. Fixed cases pin the inclusive threshold, comparison with the leader only,
 * size ordering, grouping of equal contents and empty input. A generated case checks whole
 * clusters at several thresholds.
 */
#include "analyses/edit_distance_clusters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "input/entry_parser.h"
#include "testing/edit_distance_texts.h"
#include "testing/full_table_distance.h"

namespace morvane {
namespace {

using testing::full_table_distance;
using testing::kAscii;
using testing::kMultiByte;
using testing::TextGenerator;

// ---- Plain algorithms the fast ones must match -------------------------------

// Normalised distance of every pair: full-table distance over the longer
// byte length, 0.0 for two empty texts.
using DistanceMatrix = std::vector<std::vector<double>>;
// Only cells with k < l are filled, which are the only ones the leader pass reads. For example,
// "ab" and "ac" give 1/2.
DistanceMatrix normalised_distances(const std::vector<Entry>& entries) {
  DistanceMatrix d(entries.size(), std::vector<double>(entries.size()));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    for (std::size_t l = k + 1; l < entries.size(); ++l) {
      const std::string a = entries[k].content(), b = entries[l].content();
      const double m = static_cast<double>(std::max(a.size(), b.size()));
      // Two empty entries give 0/0, which counts as 0.0, so they join at any threshold from 0 up.
      d[k][l] = m == 0 ? 0.0 : static_cast<double>(full_table_distance(a, b)) / m;
    }
  }
  return d;
}

// A cluster as the plain pass makes it, and as ours are read back.
struct PlainCluster {
  std::string representative;
  std::vector<std::uint64_t> members;       // leader first, then joiners ascending
  std::vector<std::uint64_t> line_numbers;  // every member's lines, member order

  // Defaulted equality compares all three fields, so one EXPECT_EQ on two lists checks membership,
  // order, representatives and line numbers together.
  bool operator==(const PlainCluster&) const = default;
};

std::vector<PlainCluster> plain_leader_pass(const std::vector<Entry>& entries, const DistanceMatrix& distance,
                                            double threshold) {
  std::vector<PlainCluster> clusters;
  std::vector<bool> taken(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (taken[k]) continue;
    taken[k] = true;
    PlainCluster c{entries[k].content(), {k}, entries[k].line_numbers()};
    for (std::size_t l = k + 1; l < entries.size(); ++l) {
      // The negated test rejects every pair when the threshold is NaN.
      if (taken[l] || !(distance[k][l] <= threshold)) continue;
      taken[l] = true;
      c.members.push_back(l);
      for (auto n : entries[l].line_numbers()) c.line_numbers.push_back(n);
    }
    clusters.push_back(std::move(c));
  }
  // stable_sort keeps clusters of equal size in leader order.
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const PlainCluster& a, const PlainCluster& b) { return a.members.size() > b.members.size(); });
  return clusters;
}

// Our clusters over `entries` (the entries `parser` cuts from `text`), read
// back as the plain pass lists them.
std::vector<PlainCluster> read_back(const EditDistanceClusterer& clusterer, const std::vector<Entry>& entries) {
  // One slot per reported cluster. An index from cluster_of outside this range makes at() throw
  // rather than write out of bounds.
  std::vector<PlainCluster> clusters(clusterer.clusters.size());
  EXPECT_EQ(clusterer.entry_count(), entries.size());
  // Walking the entries in order puts each cluster's members in ascending order. The leader, its
  // smallest member, therefore lands first, as in the plain pass.
  for (std::size_t p = 0; p < entries.size(); ++p) {
    PlainCluster& c = clusters.at(clusterer.cluster_of(p));
    c.members.push_back(p);
    for (auto n : entries[p].line_numbers()) c.line_numbers.push_back(n);
  }
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    clusters[i].representative = clusterer.representative(i);
    // The count and leader stored in each cluster must agree with the membership rebuilt from
    // cluster_of.
    EXPECT_EQ(clusterer.clusters[i].count, clusters[i].members.size());
    EXPECT_EQ(clusterer.clusters[i].leader, clusters[i].members.at(0));
  }
  return clusters;
}

std::vector<PlainCluster> cluster(std::string_view text, const EntryParser& parser, double threshold) {
  EditDistanceClusterer clusterer;
  clusterer.threshold = threshold;
  clusterer.process(text, parser);
  // The text is parsed again here to get the entries that read_back walks; their number is checked
  // against entry_count().
  return read_back(clusterer, parser.parse(text));
}

const EntryParser kLines{ParseMode::Line};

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
    // The trailing line break adds no entry, so each case has exactly two entries, empty sides
    // included.
    const std::string text = std::string(c.a) + "\n" + std::string(c.b) + "\n";
    EXPECT_EQ(cluster(text, kLines, c.threshold).size(), c.joins ? 1u : 2u)
        << c.a << " | " << c.b << " at " << c.threshold;
  }
}

TEST(EditDistanceClusterer, ComparesWithTheLeaderOnly) {
  // "aabb" is 2/4 = 0.5 from the leader "aaaa", above 0.25, even though it is only 1/4 from
  // "aaab".
  const std::vector<PlainCluster> clusters = cluster("aaaa\naaab\naabb", kLines, 0.25);
  ASSERT_EQ(clusters.size(), 2u);
  EXPECT_EQ(clusters[0].members, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(clusters[0].representative, "aaaa");
  EXPECT_EQ(clusters[1].members, (std::vector<std::uint64_t>{2}));
}

TEST(EditDistanceClusterer, OrdersBySizeThenLeaderAndConcatenatesLineNumbers) {
  // Entries start at lines beginning with a letter.
  const std::string text =
      "x1\n x2\n"   // 0: leads {0, 3}
      "qqqqqqqq\n"  // 1: alone
      "kkkkkkkk\n"  // 2: leads {2, 4, 5}, formed later but larger
      "x1\n x2\n"   // 3: the same content as 0
      "kkkkkkkz\nkkkkkkzz\n"
      "mmmmmmmm\n";  // 6: alone, after 1
  // value() unwraps the parser built with the pattern. A line starting with a lowercase letter
  // opens an entry, and an indented line continues the one above.
  const EntryParser parser = EntryParser(ParseMode::Block).with_entry_pattern("^[a-z]").value();
  const std::vector<PlainCluster> clusters = cluster(text, parser, 0.25);
  ASSERT_EQ(clusters.size(), 4u);
  EXPECT_EQ(clusters[0].members, (std::vector<std::uint64_t>{2, 4, 5}));
  EXPECT_EQ(clusters[1].members, (std::vector<std::uint64_t>{0, 3}));
  EXPECT_EQ(clusters[1].representative, "x1\n x2");
  EXPECT_EQ(clusters[1].line_numbers, (std::vector<std::uint64_t>{1, 2, 5, 6}));
  EXPECT_EQ(clusters[2].members, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(clusters[3].members, (std::vector<std::uint64_t>{6}));
}

// Equal contents fall in one cluster whenever anything can join; below a
// threshold of 0 each entry stays alone.
TEST(EditDistanceClusterer, EqualContentsShareAClusterUnlessNothingJoins) {
  // Entries 3 and 5 are empty lines. The last "ab" has no line break after it but is still an
  // entry.
  const std::string text = "ab\ncd\nab\n\ncd\n\nab";
  // At 0.0 only equal contents join: "ab" at 0, 2 and 6, "cd" at 1 and 4, and the two empty lines
  // at 3 and 5 through the 0/0 rule. The two pairs keep leader order.
  const std::vector<PlainCluster> joined = cluster(text, kLines, 0.0);
  ASSERT_EQ(joined.size(), 3u);
  EXPECT_EQ(joined[0].members, (std::vector<std::uint64_t>{0, 2, 6}));
  EXPECT_EQ(joined[1].members, (std::vector<std::uint64_t>{1, 4}));
  EXPECT_EQ(joined[2].members, (std::vector<std::uint64_t>{3, 5}));
  // -0.5 is below every distance, including 0, so all seven entries stay alone in entry order.
  const std::vector<PlainCluster> alone = cluster(text, kLines, -0.5);
  ASSERT_EQ(alone.size(), 7u);
  for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(alone[i].members, (std::vector<std::uint64_t>{i}));
}

TEST(EditDistanceClusterer, NoEntriesMakeNoClusters) {
  EditDistanceClusterer clusterer;
  clusterer.process("", kLines);
  EXPECT_TRUE(clusterer.clusters.empty());
  EXPECT_EQ(clusterer.entry_count(), 0u);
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
      // Every 17th text is empty. The others are near variants of one of the six bases.
      texts.push_back(i % 17 == 0 ? std::string() : gen.mutate(base, gen.pick(base.size() / 2 + 1), *alphabet));
    }
    // Entries start at lines beginning with "E"; every fifth has a second line.
    std::string text;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The "E" prefix opens each entry and is part of its content, so it adds one equal byte to
      // every pair.
      text += "E" + texts[i] + "\n";
      // The continuation starts with a space, so ^E cannot match it.
      if (i % 5 == 0) text += " " + texts[(i + 1) % texts.size()] + "\n";
    }
    const EntryParser parser = EntryParser(ParseMode::Block).with_entry_pattern("^E").value();
    // The reference works from the same parse of the text, so any split the parser makes applies
    // to both sides.
    const std::vector<Entry> entries = parser.parse(text);
    const DistanceMatrix distances = normalised_distances(entries);
    for (double threshold : {-1.0, 0.0, 0.1, 0.2, 0.3, 0.45, 0.7, 1.0}) {
      EXPECT_EQ(cluster(text, parser, threshold), plain_leader_pass(entries, distances, threshold)) << threshold;
    }
  }
}

}  // namespace
}  // namespace morvane
