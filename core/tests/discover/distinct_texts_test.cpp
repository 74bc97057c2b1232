#include "discover/distinct_texts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace morvane {
namespace {

TEST(DistinctTexts, MatchPlainSet) {
  // Texts around the 12 bytes kept in a slot and the 16 read per hashing
  // step, often repeated right away, differing only at their start or end,
  // holding NUL bytes, and from a pool larger than the table's first sizes.
  // A second table takes each text by its key, read from a buffer where
  // other bytes follow it (which must not count) and then at the buffer's
  // very end.
  std::mt19937 rng(11);
  const std::string stem = "0123456789abcdefghijklmnopqrstuvwxyz";
  DistinctTexts texts;
  DistinctTexts keyed;
  std::unordered_set<std::string> plain;
  std::vector<std::string> seen;
  for (int i = 0; i < 60000; ++i) {
    std::string text;
    switch (rng() % 5) {
      case 0:
        if (!seen.empty()) text = seen[rng() % seen.size()];
        break;
      case 1: text = std::string(rng() % 3, 'a') + std::to_string(rng() % 3000); break;
      case 2: text = stem.substr(0, rng() % stem.size()) + std::to_string(rng() % 40); break;
      case 3: text = std::to_string(rng() % 40) + stem.substr(0, rng() % stem.size()); break;
      default:
        text = std::string(rng() % 300, 'x');
        if (!text.empty()) text[rng() % text.size()] = static_cast<char>(rng() % 3);
        break;
    }
    const bool added = plain.insert(text).second;
    if (added) seen.push_back(text);
    EXPECT_EQ(texts.insert(text), added) << text;
    EXPECT_FALSE(texts.insert(text)) << text;
    ASSERT_EQ(texts.size(), plain.size());

    std::string buffer = text;
    for (int k = 0; k < 16; ++k) buffer.push_back(static_cast<char>(rng()));
    const char* end = buffer.data() + buffer.size();
    EXPECT_EQ(keyed.insert(keyed.key(std::string_view(buffer).substr(0, text.size()), end)), added) << text;
    EXPECT_FALSE(keyed.insert(keyed.key(text, text.data() + text.size()))) << text;
    ASSERT_EQ(keyed.size(), plain.size());
  }
}

}  // namespace
}  // namespace morvane
