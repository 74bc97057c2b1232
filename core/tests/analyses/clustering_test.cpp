/*
 * Tests the edit distance and EditDistanceClusterer against simple reference versions: a
 * full-table distance, an all-pairs matrix of normalised distances and a straightforward leader
 * pass. TextGenerator is seeded, so every run gives the same texts. It builds random texts and
 * near variants of them over alphabets of two letters, printable ASCII, multi-byte characters and
 * ideographs, and the generated tests compare the fast results with the references. Fixed cases
 * pin the inclusive threshold, comparison with the leader only, size ordering with line-number
 * concatenation, and how cluster_label cuts a name from a representative.
 */
#include "analyses/clustering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/full_table_distance.h"
#include "testing/line_entries.h"
#include "base/text.h"

namespace morvane {
namespace {

using testing::block_entry;
using testing::full_table_distance;
using testing::line_entries;

// ---- Plain algorithms the fast ones must match -------------------------------

// Normalised distance of every pair: full-table distance over the longer
// byte length, 0.0 for two empty texts.
using DistanceMatrix = std::vector<std::vector<double>>;
// Only cells with k < l are filled; the lower triangle stays 0.0 and is never read, because the
// leader pass looks up distance[k][l] with the leader k first. Example: "abc" and "abd" differ by
// one edit over 3 bytes, which gives 1/3.
DistanceMatrix normalised_distances(const std::vector<Entry>& entries) {
  DistanceMatrix d(entries.size(), std::vector<double>(entries.size()));
  for (std::size_t k = 0; k < entries.size(); ++k) {
    for (std::size_t l = k + 1; l < entries.size(); ++l) {
      // content() is the entry's whole text, line breaks included, so a block entry is compared as
      // one string.
      const std::string a = entries[k].content(), b = entries[l].content();
      // The divisor is the byte length, not the character count: one edit between a 6-byte,
      // 5-character text and another gives 1/6, as the threshold cases expect.
      const double m = static_cast<double>(std::max(a.size(), b.size()));
      // Two empty texts would give 0/0, so they count as 0.0 and join at any threshold of 0 or
      // above.
      d[k][l] = m == 0 ? 0.0 : static_cast<double>(full_table_distance(a, b)) / m;
    }
  }
  return d;
}

// Each entry not yet taken becomes a leader, in entry order. It takes every later free entry
// within the threshold of the leader itself, not of the other members. The clusters are then
// ordered by member count, largest first.
std::vector<Cluster> plain_leader_pass(const std::vector<Entry>& entries, const DistanceMatrix& distance,
                                       double threshold) {
  std::vector<Cluster> clusters;
  std::vector<bool> taken(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (taken[k]) continue;
    taken[k] = true;
    // The representative is the leader's content, and the line-number list starts with the
    // leader's lines.
    Cluster c{entries[k].content(), {k}, entries[k].line_numbers()};
    for (std::size_t l = k + 1; l < entries.size(); ++l) {
      // Written as !(d <= t) so that a NaN threshold joins nothing: every comparison with NaN is
      // false.
      if (taken[l] || !(distance[k][l] <= threshold)) continue;
      taken[l] = true;
      c.members.push_back(l);
      for (auto n : entries[l].line_numbers()) c.line_numbers.push_back(n);
    }
    clusters.push_back(std::move(c));
  }
  // stable_sort keeps clusters of equal size in leader order, which the expected orders in the
  // tests depend on.
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const Cluster& a, const Cluster& b) { return a.members.size() > b.members.size(); });
  return clusters;
}

// Random texts over a few alphabets: few letters (many matches), ASCII, and
// multi-byte characters of every UTF-8 length plus line breaks.
class TextGenerator {
 public:
  // mt19937 is fully specified, so a fixed seed gives the same cases on every platform and every
  // run.
  explicit TextGenerator(unsigned seed) : rng_(seed) {}

  // `length` counts characters drawn uniformly from the alphabet, so multi-byte alphabets give
  // longer byte strings.
  std::string random(std::size_t length, const std::vector<std::string>& alphabet) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += alphabet[pick(alphabet.size())];
    return s;
  }

  // `s` with up to `edits` random insertions, deletions and substitutions
  // of whole characters.
  std::string mutate(const std::string& s, std::size_t edits, const std::vector<std::string>& alphabet) {
    // Splits `s` into whole UTF-8 characters first, so that no edit can cut a multi-byte sequence.
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < s.size();) {
      const std::size_t n = text::decode(s, i).length;
      chars.push_back(s.substr(i, n));
      i += n;
    }
    for (std::size_t e = 0; e < edits; ++e) {
      // `at` ranges over size + 1 slots so that an insertion can append. Deletion and substitution
      // need at < size, so drawing the end slot with kind 1 or 2 does nothing; this is why `edits`
      // is only an upper bound. An empty `s` can only grow.
      const std::size_t at = pick(chars.size() + 1);
      const std::size_t kind = pick(3);
      if (kind == 0) {
        chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), alphabet[pick(alphabet.size())]);
      } else if (at < chars.size() && kind == 1) {
        chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (at < chars.size()) {
        chars[at] = alphabet[pick(alphabet.size())];
      }
    }
    std::string out;
    for (const auto& c : chars) out += c;
    return out;
  }

  // Uniform over [0, n - 1]. Every call here passes n of at least 1.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

 private:
  std::mt19937 rng_;
};

const std::vector<std::string> kFewLetters = {"a", "b"};
const std::vector<std::string> kFourLetters = {"a", "b", "c", "d"};
const std::vector<std::string> kAscii = [] {
  std::vector<std::string> a;
  // Space (32) through tilde (126): the 95 printable ASCII characters, one byte each.
  for (char c = ' '; c <= '~'; ++c) a.emplace_back(1, c);
  return a;
}();
const std::vector<std::string> kMultiByte = {"a", "b", "\xC3\xA9", "\xE6\x97\xA5", "\xE6\x9C\xA8", "\xF0\x9F\x98\x80", "\n"};
// Hundreds of ideographs: many characters share a slot of the kernel's
// character table, and each comparison leaves it for the next one.
const std::vector<std::string> kManyIdeographs = [] {
  std::vector<std::string> a;
  // 300 consecutive code points starting at U+4E00, each appended as UTF-8 into a new empty
  // string.
  for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c) text::append_utf8(a.emplace_back(), c);
  return a;
}();

TEST(EditDistance, MatchesTheFullTableOnGeneratedPairs) {
  TextGenerator gen(7);
  // Lengths cross the 64-character word boundary to reach the multi-word kernel.
  const std::size_t lengths[] = {0, 1, 2, 5, 63, 64, 65, 127, 128, 129, 200};
  for (const auto* alphabet : {&kFewLetters, &kAscii, &kMultiByte, &kManyIdeographs}) {
    for (std::size_t la : lengths) {
      for (int round = 0; round < 6; ++round) {
        const std::string a = gen.random(la, *alphabet);
        // Equal, unrelated, or a few edits apart.
        const std::string b = round == 0   ? a
                              : round == 1 ? gen.random(lengths[gen.pick(std::size(lengths))], *alphabet)
                                           : gen.mutate(a, gen.pick(la / 4 + 3), *alphabet);
        // The full-table distance is the reference. Both argument orders must equal it, so
        // edit_distance must be symmetric.
        const std::uint64_t expected = full_table_distance(a, b);
        ASSERT_EQ(edit_distance(a, b), expected) << a << " | " << b;
        ASSERT_EQ(edit_distance(b, a), expected) << a << " | " << b;
        // bounded_levenshtein is exercised only on non-empty pairs; pairs with an empty side are
        // checked through edit_distance alone.
        if (a.empty() || b.empty()) continue;
        // The bounded kernel is exact up to its bound and above it beyond.
        const std::u32string x = text::code_points(a), y = text::code_points(b);
        EXPECT_EQ(bounded_levenshtein(x, y, expected), expected) << a << " | " << b;
        if (expected > 0) {
          // A bound one below the true distance must report more than the bound. For example, a
          // true distance of 5 with bound 4 must give a value above 4.
          EXPECT_GT(bounded_levenshtein(x, y, expected - 1), expected - 1) << a << " | " << b;
        }
        // The largest possible bound must not overflow and must still give the exact distance.
        EXPECT_EQ(bounded_levenshtein(x, y, std::numeric_limits<std::size_t>::max()), expected);
      }
    }
  }
}

TEST(EditDistance, LongTextsWithKnownDistance) {
  // Characters absent from `a`, spread apart, must each be paid for once:
  // the distance is exactly their number.
  TextGenerator gen(11);
  const std::string a = gen.random(20000, kFourLetters);
  std::string substituted = a, inserted = a;
  for (std::size_t k = 0; k < 40; ++k) {
    // The offsets 100, 550, …, 17650 lie 450 apart, all inside the 20000 letters. 'Z' is not among
    // the four letters, so each substitution costs exactly 1.
    substituted[100 + k * 450] = 'Z';
    // Each insertion adds 3 bytes, so offset 100 + 451k in the growing string falls 448 letters
    // after the previous insertion and never inside it.
    inserted.insert(100 + k * 451, "\xE6\x97\xA5");
  }
  EXPECT_EQ(edit_distance(a, substituted), 40u);
  EXPECT_EQ(edit_distance(a, inserted), 40u);
  // With a bound of 39, one below the 40 insertions, the result must exceed 39.
  EXPECT_GT(bounded_levenshtein(text::code_points(a), text::code_points(inserted), 39), 39u);
}

TEST(EditDistance, EmptyTextCostsTheOtherTextsBytes) {
  EXPECT_EQ(edit_distance("", "abc"), 3u);
  EXPECT_EQ(edit_distance("\xC3\xA9", ""), 2u);  // é: one character, two bytes
  EXPECT_EQ(edit_distance("", ""), 0u);
  // Replacing one character with a two-byte one costs 1. Non-empty texts are compared by
  // character, while an empty side costs the other text's byte count.
  EXPECT_EQ(edit_distance("h\xC3\xA9llo", "hello"), 1u);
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
  // For example, 1/3 ≈ 0.3333 joins at 0.34 and at exactly 1.0/3.0 but not at 0.33. An empty text
  // against "abc" is 3/3 = 1.0.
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
  // A new clusterer for each case, so that no clusters carry over from the previous case.
  for (const Case& c : cases) {
    EditDistanceClusterer clusterer;
    clusterer.threshold = c.threshold;
    clusterer.process(line_entries({c.a, c.b}));
    // Joining gives one cluster of two members; not joining gives two single-member clusters.
    EXPECT_EQ(clusterer.clusters.size(), c.joins ? 1u : 2u) << c.a << " | " << c.b << " at " << c.threshold;
  }
}

TEST(EditDistanceClusterer, ComparesWithTheLeaderOnly) {
  EditDistanceClusterer clusterer;
  clusterer.threshold = 0.25;
  // At 0.25, "aaab" is 1/4 from the leader "aaaa" and joins. "aabb" is 2/4 from the leader, so it
  // starts its own cluster even though it is only 1/4 from "aaab".
  clusterer.process(line_entries({"aaaa", "aaab", "aabb"}));
  ASSERT_EQ(clusterer.clusters.size(), 2u);
  EXPECT_EQ(clusterer.clusters[0].members, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(clusterer.clusters[0].representative, "aaaa");
  EXPECT_EQ(clusterer.clusters[1].members, (std::vector<std::uint64_t>{2}));
}

TEST(EditDistanceClusterer, OrdersBySizeThenLeaderAndConcatenatesLineNumbers) {
  std::vector<Entry> entries;
  entries.push_back(block_entry({"x1", "x2"}, 3));         // 0: leads {0, 3}
  entries.push_back(Entry::from_line("qqqqqqqq", 5));     // 1: alone
  entries.push_back(Entry::from_line("kkkkkkkk", 6));     // 2: leads {2, 4, 5}, formed later but larger
  entries.push_back(Entry::from_line("x1\nx3", 9));       // 3: one line holding a line break
  // "kkkkkkkz" is 1/8 from the leader "kkkkkkkk" and "kkkkkkzz" is 2/8 = 0.25, exactly at the
  // inclusive threshold. Entry 3 is 1/5 from entry 0.
  entries.push_back(Entry::from_line("kkkkkkkz", 10));
  entries.push_back(Entry::from_line("kkkkkkzz", 11));
  entries.push_back(Entry::from_line("mmmmmmmm", 12));    // 6: alone, after 1
  EditDistanceClusterer clusterer;
  clusterer.threshold = 0.25;
  clusterer.process(entries);
  ASSERT_EQ(clusterer.clusters.size(), 4u);
  // The three-member cluster comes first despite its later leader. The single-member clusters keep
  // leader order, 1 before 6.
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
    // Base lengths run from 10 to 99 characters.
    for (std::size_t i = 0; i < 6; ++i) bases.push_back(gen.random(10 + gen.pick(90), *alphabet));
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 70; ++i) {
      const std::string& base = bases[gen.pick(bases.size())];
      // Every 17th text (i = 0, 17, 34, 51, 68) is empty, which covers the 0/0 rule. The others
      // take up to half their base's byte length in edits.
      texts.push_back(i % 17 == 0 ? std::string() : gen.mutate(base, gen.pick(base.size() / 2 + 1), *alphabet));
    }
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      Entry e = Entry::from_line(texts[i], 1 + 2 * i);
      // Every fifth entry gets the next text as a second line; after the last text this wraps to
      // text 0.
      if (i % 5 == 0) e.append_line(texts[(i + 1) % texts.size()]);
      entries.push_back(std::move(e));
    }
    // The distance matrix is computed once and shared by all thresholds.
    const DistanceMatrix distances = normalised_distances(entries);
    // At -1.0 every entry stays alone, even equal ones at distance 0. At 1.0 any pair joins, since
    // a character distance never exceeds the longer byte length.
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

TEST(ClusterLabel, CutsTheNameFromTheFirstLine) {
  const std::string long_line(70, 'x');
  // 61 two-byte characters make 122 bytes, one character over the 60-character cap.
  const std::string long_accented = [] {
    std::string s;
    for (int i = 0; i < 61; ++i) s += "\xC3\xA9";
    return s;
  }();
  struct Case {
    std::string representative;
    std::string name;
  };
  // The expected names show that a leading bracketed group and any level words right after it are
  // dropped, case-insensitively. The name stops at the next closing bracket or line break and
  // drops a "\r" before that break; surrounding spaces are trimmed and the length is capped at 60
  // characters. When nothing would remain, the whole representative comes back unchanged.
  const Case cases[] = {
      {"[2024-01-01 10:00:00] ERROR Connection refused by host", "Connection refused by host"},
      {"[2024-01-01] [ERROR] Connection refused", "[ERROR"},
      {"2024-01-01 INFO started", "2024-01-01 INFO started"},
      {"[x] warn Info disk full", "disk full"},
      {"[x] WARN: disk", "WARN: disk"},
      {"[x] error disk INFO full] ignored", "disk INFO full"},  // level words kept past the front
      {"[x] \xC4\xB1nfo up", "up"},  // dotless i uppercases to I: a level word
      {"[abc]", "[abc]"},
      {"[t] INFO", "[t] INFO"},
      {"[t]   \t ", "[t]   \t "},
      {"[t] \xE3\x80\x80spaced\xE3\x80\x80 out ", "spaced out"},  // ideographic spaces
      {long_line, std::string(60, 'x')},
      {long_accented, long_accented.substr(0, 120)},  // 60 characters, 120 bytes
      {"[t] " + long_line, std::string(60, 'x')},
      {"[t] first line\r\n[u] second", "first line"},
      {"no bracket\r\nsecond]", "no bracket"},
      {"ends in cr\r", "ends in cr\r"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cluster_label(c.representative), c.name) << c.representative;
}

}  // namespace
}  // namespace morvane
