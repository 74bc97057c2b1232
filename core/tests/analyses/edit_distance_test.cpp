#include "analyses/edit_distance.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>

#include "base/text.h"
#include "testing/edit_distance_texts.h"
#include "testing/full_table_distance.h"

namespace morvane {
namespace {

using testing::full_table_distance;
using testing::kAscii;
using testing::kFewLetters;
using testing::kFourLetters;
using testing::kManyIdeographs;
using testing::kMultiByte;
using testing::TextGenerator;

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
        const std::uint64_t expected = full_table_distance(a, b);
        ASSERT_EQ(edit_distance(a, b), expected) << a << " | " << b;
        ASSERT_EQ(edit_distance(b, a), expected) << a << " | " << b;
        if (a.empty() || b.empty()) continue;
        // The bounded kernel is exact up to its bound and above it beyond.
        const std::u32string x = text::code_points(a), y = text::code_points(b);
        EXPECT_EQ(bounded_levenshtein(x, y, expected), expected) << a << " | " << b;
        if (expected > 0) {
          EXPECT_GT(bounded_levenshtein(x, y, expected - 1), expected - 1) << a << " | " << b;
        }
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
    substituted[100 + k * 450] = 'Z';
    inserted.insert(100 + k * 451, "\xE6\x97\xA5");
  }
  EXPECT_EQ(edit_distance(a, substituted), 40u);
  EXPECT_EQ(edit_distance(a, inserted), 40u);
  EXPECT_GT(bounded_levenshtein(text::code_points(a), text::code_points(inserted), 39), 39u);
}

TEST(EditDistance, EmptyTextCostsTheOtherTextsBytes) {
  EXPECT_EQ(edit_distance("", "abc"), 3u);
  EXPECT_EQ(edit_distance("\xC3\xA9", ""), 2u);  // é: one character, two bytes
  EXPECT_EQ(edit_distance("", ""), 0u);
  EXPECT_EQ(edit_distance("h\xC3\xA9llo", "hello"), 1u);
}

}  // namespace
}  // namespace morvane
