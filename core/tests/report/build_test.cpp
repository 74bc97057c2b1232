#include "report/build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "testing/line_entries.h"

namespace morvane {
namespace {

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

TEST(SharedRules, Identifiers) {
  EXPECT_EQ(make_id("group_", 0), "group_0");
  EXPECT_EQ(make_id("outlier_", 12), "outlier_12");
  EXPECT_EQ(make_id("var_", 18446744073709551615u), "var_18446744073709551615");
}

TEST(SharedRules, PercentageDividesFirst) {
  struct Case {
    std::uint64_t count, total;
    double expected;
  };
  const Case cases[] = {
      {1, 3, 33.33333333333333},  // multiplying first would give 33.333333333333336
      {2, 3, 66.66666666666666}, {3, 3, 100.0}, {0, 5, 0.0}, {4, 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percentage(c.count, c.total), c.expected) << c.count << "/" << c.total;
  }
}

TEST(SharedRules, FirstLineNumbersSkipPositionsOutsideTheList) {
  const Entry two = testing::block_entry({"a", "b"}, 4);
  const std::vector<Entry> entries = {Entry::from_line("x", 1), two, Entry::from_line("y", 9)};
  EXPECT_EQ(first_line_numbers(entries, {2, 7, 1, 0, 1}), (std::vector<std::uint64_t>{9, 4, 1, 4}));
  EXPECT_TRUE(first_line_numbers(entries, {}).empty());
}

TEST(SharedRules, LineRanges) {
  struct Case {
    std::vector<std::uint64_t> numbers;
    Ranges expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{5}, {{5, 5}}},
      {{3, 1, 2, 7}, {{1, 3}, {7, 7}}},
      {{2, 2, 3}, {{2, 2}, {2, 3}}},  // a repeated number starts a new run
      {{18446744073709551615u, 18446744073709551614u}, {{18446744073709551614u, 18446744073709551615u}}},
  };
  for (const Case& c : cases) EXPECT_EQ(line_ranges(c.numbers), c.expected);
}

TEST(SharedRules, LineRangesOfEntriesAsOfTheirNumbers) {
  std::mt19937_64 gen(7);
  for (int round = 0; round < 300; ++round) {
    // Entries numbered in order with gaps and repeats, or in any order; some
    // rounds with thousands of them.
    std::vector<Entry> entries;
    std::uint64_t n = 1 + gen() % 3;
    for (std::size_t i = 0, size = gen() % (round % 5 == 2 ? 5000 : 12); i < size; ++i) {
      n += gen() % 3;
      entries.push_back(Entry::from_line("x", round % 3 == 0 ? 1 + gen() % 9 : n));
    }
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < entries.size() + 2; ++i) {
      if (gen() % 3 != 0) positions.push_back(i);
    }
    if (round % 4 == 1) std::shuffle(positions.begin(), positions.end(), gen);
    EXPECT_EQ(line_ranges(entries, positions), line_ranges(first_line_numbers(entries, positions))) << round;
  }
}

}  // namespace
}  // namespace morvane
