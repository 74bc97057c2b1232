#include "analyses/slot_groups.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "base/hash.h"
#include "words/tokenizer.h"

namespace morvane {

std::optional<std::uint64_t> parse_slot_selector(std::string_view text) {
  constexpr std::string_view open = "slot[";
  // At least one character must stand between the brackets, so "slot[]" fails here. "slot[+]"
  // fails after the sign is stripped.
  if (text.size() < open.size() + 2 || text.substr(0, open.size()) != open || text.back() != ']') {
    return std::nullopt;
  }
  std::string_view digits = text.substr(open.size(), text.size() - open.size() - 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Rejects a value before it wraps past 2^64 - 1. With max ending in 5, at value
    // 1844674407370955161 the digit 5 passes and 6 fails.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

SlotGroups partition_by_slot(std::string_view text, const EntryParser& parser, std::uint64_t slot) {
  SlotGroups result;
  // Key text to its group's place in `result.groups`, in first-seen order
  // until the groups are sorted. Keys are views into the input.
  std::unordered_map<std::string_view, std::uint32_t, hash::TextHash> group_of_key;
  std::vector<Token> tokens;
  parser.for_each_entry(text, [&](Entry&& entry) {
    Tokenizer::tokenize_into(entry.line(0), tokens);
    const Token* found = nullptr;
    std::uint64_t seen = 0;
    for (const Token& token : tokens) {
      // Only tokens that carry text are counted, so slot 0 is the first such token whatever stands
      // before it.
      if (!token.carries_text()) continue;
      if (seen == slot) {
        found = &token;
        break;
      }
      ++seen;
    }
    if (found == nullptr) {
      result.group_of.push_back(SlotGroups::kUngrouped);
      ++result.ungrouped;
      return;
    }
    // A key's first entry fixes its group number, and later entries with the same text only raise
    // the count.
    auto [it, added] = group_of_key.try_emplace(found->text, static_cast<std::uint32_t>(result.groups.size()));
    if (added) {
      // The group count may not reach kUngrouped, so no group number equals the marker.
      if (result.groups.size() == SlotGroups::kUngrouped) {
        throw std::length_error("slot grouping makes at most 2^32 - 1 groups");
      }
      result.groups.push_back({found->text, 0});
    }
    ++result.groups[it->second].count;
    result.group_of.push_back(it->second);
  });

  std::vector<std::uint32_t> order(result.groups.size());
  for (std::size_t g = 0; g < order.size(); ++g) order[g] = static_cast<std::uint32_t>(g);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const SlotGroup& x = result.groups[a];
    const SlotGroup& y = result.groups[b];
    // Larger counts come first and ties go by key bytes. Groups of 3 "b", 3 "a" and 5 "c" end as
    // c, a, b.
    if (x.count != y.count) return x.count > y.count;
    return x.key < y.key;  // char_traits<char> compares bytes as unsigned
  });
  // place maps each old group number to its new one, so group_of is rewritten in one pass and
  // ungrouped entries keep the marker.
  std::vector<std::uint32_t> place(order.size());
  std::vector<SlotGroup> sorted(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    place[order[i]] = static_cast<std::uint32_t>(i);
    sorted[i] = result.groups[order[i]];
  }
  result.groups = std::move(sorted);
  for (std::uint32_t& g : result.group_of) {
    if (g != SlotGroups::kUngrouped) g = place[g];
  }
  return result;
}

}  // namespace morvane
