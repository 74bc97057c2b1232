#include "analyses/slot_groups.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>

#include "base/hash.h"
#include "words/tokenizer.h"

namespace morvane {

std::optional<std::uint64_t> parse_slot_selector(std::string_view text) {
  constexpr std::string_view open = "slot[";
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
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

SlotGroups partition_by_slot(const std::vector<Entry>& entries, std::uint64_t slot) {
  SlotGroups result;
  // Key text to its group's position in `result.groups`; looked up by view,
  // so a key is copied only when its group is made.
  std::unordered_map<std::string, std::size_t, hash::TextHash, std::equal_to<>> group_of_key;
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Tokenizer::tokenize_into(entries[i].line(0), tokens);
    const Token* found = nullptr;
    std::uint64_t seen = 0;
    for (const Token& token : tokens) {
      if (!token.carries_text()) continue;
      if (seen == slot) {
        found = &token;
        break;
      }
      ++seen;
    }
    if (found == nullptr) {
      result.ungrouped.push_back(i);
      continue;
    }
    auto it = group_of_key.find(found->text);
    if (it == group_of_key.end()) {
      it = group_of_key.emplace(std::string(found->text), result.groups.size()).first;
      result.groups.emplace_back(std::string(found->text), std::vector<std::size_t>{});
    }
    result.groups[it->second].second.push_back(i);
  }
  sort_slot_groups(result.groups);
  return result;
}

void sort_slot_groups(KeyedGroups& groups) {
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
    if (a.second.size() != b.second.size()) return a.second.size() > b.second.size();
    return a.first < b.first;  // char_traits<char> compares bytes as unsigned
  });
}

}  // namespace morvane
