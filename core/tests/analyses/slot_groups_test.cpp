/*
 * Tests parse_slot_selector and partition_by_slot, which assigns each parsed entry to the group
 * keyed by the word token at a chosen slot. Entries without such a token are counted as ungrouped.
 * The members helper rebuilds each group's entry list from group_of and cross-checks the groups'
 * counts and the ungrouped total.
 */
#include "analyses/slot_groups.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {
namespace {

TEST(SlotSelector, AcceptsOnlyTheExactForm) {
  constexpr auto MAX = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> slot;
  };
  // Accepted: "slot[", one optional '+', digits with any leading zeros up to the uint64 maximum,
  // then "]". Overflow, a lone or doubled sign, '-', spaces, trailing text and a capital S all
  // give nullopt.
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

// The groups as (key, members), read back from each entry's group.
using Members = std::vector<std::pair<std::string, std::vector<std::size_t>>>;
// group_of maps each entry position to a group index or kUngrouped; out.at throws if an index is
// past the groups.
Members members(const SlotGroups& groups) {
  Members out;
  for (const SlotGroup& g : groups.groups) out.emplace_back(std::string(g.key), std::vector<std::size_t>{});
  std::uint64_t ungrouped = 0;
  for (std::size_t p = 0; p < groups.group_of.size(); ++p) {
    if (groups.group_of[p] == SlotGroups::kUngrouped) {
      ++ungrouped;
    } else {
      out.at(groups.group_of[p]).second.push_back(p);
    }
  }
  EXPECT_EQ(ungrouped, groups.ungrouped);
  // A group's stored count must equal the number of entries that map to it.
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(groups.groups[i].count, out[i].second.size());
  return out;
}

std::vector<std::size_t> ungrouped(const SlotGroups& groups) {
  std::vector<std::size_t> out;
  for (std::size_t p = 0; p < groups.group_of.size(); ++p) {
    if (groups.group_of[p] == SlotGroups::kUngrouped) out.push_back(p);
  }
  return out;
}

const EntryParser kLines{ParseMode::Line};

TEST(SlotGrouping, GroupsByTheValueTokenAtTheSlot) {
  const std::string_view text = "ERROR a\nINFO b\nERROR c\nINFO d\nWARN e\nZeta\nalpha\n\n( ; )\n  ERROR  \n";
  const SlotGroups by_first = partition_by_slot(text, kLines, 0);
  const Members expected = {{"ERROR", {0, 2, 9}}, {"INFO", {1, 3}}, {"WARN", {4}}, {"Zeta", {5}}, {"alpha", {6}}};
  EXPECT_EQ(members(by_first), expected);
  EXPECT_EQ(ungrouped(by_first), (std::vector<std::size_t>{7, 8}));

  // Punctuation and whitespace do not count as slots.
  const SlotGroups by_second = partition_by_slot("x, y\nx (y)\nx\nx ;", kLines, 1);
  EXPECT_EQ(members(by_second), (Members{{"y", {0, 1}}}));
  EXPECT_EQ(ungrouped(by_second), (std::vector<std::size_t>{2, 3}));

  // A slot past every line leaves all 10 entries ungrouped and makes no groups.
  const SlotGroups far = partition_by_slot(text, kLines, std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(far.groups.empty());
  EXPECT_EQ(far.ungrouped, 10u);

  // A block entry is grouped by its first line.
  const EntryParser blocks = EntryParser(ParseMode::Block).with_entry_pattern("^T").value();
  EXPECT_EQ(members(partition_by_slot("T a\n b\nT\n c\nT a", blocks, 1)), (Members{{"a", {0, 2}}}));
}

TEST(SlotGrouping, SortsByCountThenKeyBytes) {
  // The counts are a: 2, z: 2 and the rest 1. Equal counts sort by bytes, so "Z" (0x5A) comes
  // before "ab", and the UTF-8 word, which starts with 0xC3, comes last.
  const SlotGroups groups = partition_by_slot("\xC3\xA9t\xC3\xA9\nabc\nz\nz\nab\nZ\na\na", kLines, 0);
  std::vector<std::string> keys;
  for (const SlotGroup& g : groups.groups) keys.emplace_back(g.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "z", "Z", "ab", "abc", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_EQ(members(groups).at(0).second, (std::vector<std::size_t>{6, 7}));
}

}  // namespace
}  // namespace morvane
