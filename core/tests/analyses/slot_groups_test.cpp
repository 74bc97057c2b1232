#include "analyses/slot_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/line_entries.h"

namespace morvane {
namespace {

TEST(SlotSelector, AcceptsOnlyTheExactForm) {
  constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> slot;
  };
  const Case cases[] = {
      {"slot[0]", 0},
      {"slot[007]", 7},
      {"slot[+3]", 3},
      {"slot[18446744073709551615]", MAX},
      {"slot[018446744073709551615]", MAX},
      {"slot[18446744073709551616]", std::nullopt},
      {"slot[99999999999999999999]", std::nullopt},
      {"slot[]", std::nullopt},
      {"slot[+]", std::nullopt},
      {"slot[++1]", std::nullopt},
      {"slot[-1]", std::nullopt},
      {"slot[1a]", std::nullopt},
      {"slot[ 1]", std::nullopt},
      {"slot[1] ", std::nullopt},
      {"slot[1", std::nullopt},
      {"Slot[1]", std::nullopt},
      {"slot1]", std::nullopt},
      {"level", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_slot_selector(c.text), c.slot) << c.text;
}

TEST(SlotGrouping, GroupsByTheValueTokenAtTheSlot) {
  const auto entries = testing::line_entries(
      {"ERROR a", "INFO b", "ERROR c", "INFO d", "WARN e", "Zeta", "alpha", "", "( ; )", "  ERROR  "});
  const SlotGroups by_first = partition_by_slot(entries, 0);
  const KeyedGroups expected = {{"ERROR", {0, 2, 9}}, {"INFO", {1, 3}}, {"WARN", {4}}, {"Zeta", {5}}, {"alpha", {6}}};
  EXPECT_EQ(by_first.groups, expected);
  EXPECT_EQ(by_first.ungrouped, (std::vector<std::size_t>{7, 8}));

  // Punctuation and whitespace do not count as slots.
  const SlotGroups by_second = partition_by_slot(testing::line_entries({"x, y", "x (y)", "x", "x ;"}), 1);
  EXPECT_EQ(by_second.groups, (KeyedGroups{{"y", {0, 1}}}));
  EXPECT_EQ(by_second.ungrouped, (std::vector<std::size_t>{2, 3}));

  const SlotGroups far = partition_by_slot(entries, std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(far.groups.empty());
  EXPECT_EQ(far.ungrouped.size(), entries.size());
}

TEST(SlotGrouping, SortsByCountThenKeyBytes) {
  KeyedGroups groups = {
      {"\xC3\xA9t\xC3\xA9", {0}}, {"abc", {1}}, {"z", {2, 3}}, {"ab", {4}}, {"Z", {5}}, {"a", {6, 7}}};
  sort_slot_groups(groups);
  std::vector<std::string> keys;
  for (const auto& [key, members] : groups) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "z", "Z", "ab", "abc", "\xC3\xA9t\xC3\xA9"}));
}

}  // namespace
}  // namespace morvane
