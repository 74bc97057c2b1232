/*
 * Tests NgramOutlierDetector: how text is cut into words and n-grams, how each entry is scored by
 * the frequency of its n-grams, and how an automatic or given threshold picks the outliers. It
 * also checks the score statistics and the top n-gram list. Fixed cases pin worked numbers and
 * edge inputs. plain_words and plain_ngrams rebuild the counts from raw text, so that
 * expect_plain_counts_and_scores can check every figure the detector reports on block entries,
 * repeated lines and, when the shared data folder holds them, real logs.
 */
#include "analyses/ngram_outliers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "testing/shared_data.h"

namespace morvane {
namespace {

using Strings = std::vector<std::string>;
using Scored = std::vector<std::pair<std::uint64_t, double>>;

const EntryParser kLines{ParseMode::Line};

NgramOutlierDetector detector_of(std::uint64_t n, double threshold, std::string_view text,
                                 const EntryParser& parser = kLines) {
  NgramOutlierDetector d(n, threshold);
  d.process(text, parser);
  return d;
}

// Every entry's (position, score), lowest first, equal scores in entry order.
Scored all_scores(std::uint64_t n, std::string_view text, const EntryParser& parser = kLines) {
  // An infinite given threshold is kept, so every finite score lies below it and
  // lowest_outliers(SIZE_MAX) lists every entry.
  return detector_of(n, std::numeric_limits<double>::infinity(), text, parser).lowest_outliers(SIZE_MAX);
}

TEST(NgramExtraction, CutsWordsAtWhiteSpaceAndDelimiters) {
  struct Case {
    std::uint64_t n;
    std::string text;
    Strings ngrams;
  };
  // A text with no words gives a single empty n-gram, and fewer words than n give one n-gram of
  // all of them.
  const Case cases[] = {
      {2, "ERROR [db] timeout: retry", {"ERROR db", "db timeout", "timeout retry"}},
      {2, "ok", {"ok"}},
      {2, "", {""}},
      {2, "[](){}:,;\"' \t", {""}},
      {2, "a\tb", {"a b"}},
      {2,
       "a\r\n\x0b\x0c"
       "b",
       {"a b"}},
      {1, "a.b=c-d/e|f<g>h 42", {"a.b=c-d/e|f<g>h", "42"}},
      {1, "Aa aA", {"Aa", "aA"}},
      // NEL, no-break space, ideographic space separate; zero-width space does not.
      {1,
       "a\xC2\x85"
       "b\xC2\xA0"
       "c\xE3\x80\x80"
       "d\xE2\x80\x8B"
       "e",
       {"a", "b", "c",
        "d\xE2\x80\x8B"
        "e"}},
      {3, "one two", {"one two"}},
      {3, "one two three four", {"one two three", "two three four"}},
      {0, "a b", {"", "", ""}},  // zero words per n-gram: one per start position
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NgramOutlierDetector(c.n, 0.0).extract_ngrams(c.text), c.ngrams) << c.n << " " << c.text;
  }
}

TEST(NgramOutlierDetector, ScoresTheWorkedExample) {
  // Line mode gives three entries with one 2-gram each: "a b" twice and "c d" once, 3 in total.
  const NgramOutlierDetector d = detector_of(2, 0.0, "a b\na b\nc d");
  EXPECT_EQ(d.ngram_count("a b"), 2u);
  EXPECT_EQ(d.ngram_count("c d"), 1u);
  EXPECT_EQ(d.ngram_count("b c"), 0u);
  EXPECT_EQ(d.total_ngrams, 3u);
  ASSERT_EQ(d.entry_count(), 3u);
  // An entry's score is the mean over its n-grams of count / total: 2/3 for the "a b" entries and
  // 1/3 for "c d".
  EXPECT_EQ(d.score(0), 2.0 / 3.0);
  EXPECT_EQ(d.score(2), 1.0 / 3.0);
  EXPECT_EQ(all_scores(2, "a b\na b\nc d"), (Scored{{2, 1.0 / 3.0}, {0, 2.0 / 3.0}, {1, 2.0 / 3.0}}));
  // With three entries k = 1, so the threshold is the lowest score times 1.0001: 1/3 × 1.0001
  // gives this value, and only entry 2 lies below it.
  EXPECT_EQ(d.threshold, 0.33336666666666664);
  EXPECT_EQ(d.outlier_count, 1u);
  EXPECT_EQ(d.lowest_outliers(5), (Scored{{2, 1.0 / 3.0}}));
  EXPECT_FALSE(d.given_threshold.has_value());
  const ScoreStatsOutput s = d.get_score_stats();
  EXPECT_EQ(s.min, 1.0 / 3.0);
  EXPECT_EQ(s.max, 2.0 / 3.0);
  // The mean is (2/3 + 2/3 + 1/3) / 3 = 5/9. The median takes index 1 of the sorted scores, which
  // is 2/3.
  EXPECT_EQ(s.mean, 0.5555555555555555);
  EXPECT_EQ(s.median, 2.0 / 3.0);
  EXPECT_EQ(d.get_top_ngrams(10), (std::vector<std::pair<std::string, std::uint64_t>>{{"a b", 2}, {"c d", 1}}));
}

// The automatic threshold sits just above the k-th lowest score, with
// k = ceil(N / 20) clamped to [1, N / 5].
TEST(NgramOutlierDetector, AutomaticThresholdTakesTheKthLowestScore) {
  // Pairs of (N, k). k stays 1 up to N = 20 and 2 up to 40, and N = 41 gives ceil(2.05) = 3. For N
  // = 1 and 2 the cap N/5 is below 1, and the lower clamp restores k = 1.
  const std::pair<std::size_t, std::size_t> cases[] = {{1, 1}, {2, 1}, {20, 1}, {21, 2}, {40, 2}, {41, 3}};
  for (const auto& [count, k] : cases) {
    // Entry i holds a unique word and i + 1 copies of a shared one (n = 1),
    // so the scores rise strictly with i.
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      text += "u" + std::to_string(i);
      for (std::size_t r = 0; r <= i; ++r) text += " z";
      text += "\n";
    }
    const NgramOutlierDetector d = detector_of(1, 0.0, text);
    EXPECT_EQ(d.threshold, all_scores(1, text)[k - 1].second * 1.0001) << count;
    // The scores rise strictly, so exactly k entries lie below the k-th score times 1.0001.
    EXPECT_EQ(d.outlier_count, k) << count;
    EXPECT_EQ(d.lowest_outliers(SIZE_MAX).size(), k) << count;
  }
}

TEST(NgramOutlierDetector, GivenThresholds) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double given;
    bool kept;
    double initial;  // before process
  };
  // NaN is kept but reads 0.0 before process and NaN after it. Zero and negative values are
  // dropped, so the automatic threshold replaces them.
  const Case cases[] = {{0.5, true, 0.5}, {inf, true, inf}, {nan, true, 0.0}, {0.0, false, 0.0}, {-2.0, false, 0.0}};
  for (const Case& c : cases) {
    NgramOutlierDetector d(2, c.given);
    EXPECT_EQ(d.threshold, c.initial) << c.given;
    EXPECT_EQ(d.given_threshold.has_value(), c.kept) << c.given;
    d.process("a b\na b\nc d", kLines);
    if (!c.kept) {
      EXPECT_EQ(d.threshold, 0.33336666666666664) << c.given;
    } else if (std::isnan(c.given)) {
      EXPECT_TRUE(std::isnan(d.threshold));
    } else {
      EXPECT_EQ(d.threshold, c.given);
    }
  }
}

TEST(NgramOutlierDetector, EdgeInputs) {
  {  // No entries.
    const NgramOutlierDetector d = detector_of(2, 0.0, "");
    EXPECT_EQ(d.entry_count(), 0u);
    EXPECT_TRUE(d.lowest_outliers(10).empty());
    EXPECT_EQ(d.threshold, 0.0);
    const ScoreStatsOutput s = d.get_score_stats();
    EXPECT_EQ(std::vector<double>({s.min, s.max, s.mean, s.median}), std::vector<double>(4, 0.0));
    EXPECT_TRUE(d.get_top_ngrams(10).empty());
  }
  {  // Identical entries all fall below the automatic threshold.
    // Each entry has two 2-grams, each counted 4 times out of 8, so every score is 1/2. The
    // threshold 1/2 × 1.0001 lies above all four scores.
    const NgramOutlierDetector d = detector_of(2, 0.0, "x y z\nx y z\nx y z\nx y z");
    EXPECT_EQ(d.outlier_count, 4u);
    EXPECT_EQ(d.lowest_outliers(3), (Scored{{0, 1.0 / 2.0}, {1, 1.0 / 2.0}, {2, 1.0 / 2.0}}));
  }
  {  // Entries without words share the empty n-gram; shorter ones count beside full ones.
    // The empty line and ":;" each give the empty n-gram. "a b" has fewer than 3 words and counts
    // as one n-gram. "a b c d" gives "a b c" and "b c d". The total is 1 + 1 + 1 + 1 + 2 = 6.
    const NgramOutlierDetector d = detector_of(3, 0.0, "\n:;\na b\na b c\na b c d");
    EXPECT_EQ(d.ngram_count(""), 2u);
    EXPECT_EQ(d.ngram_count("a b"), 1u);
    EXPECT_EQ(d.ngram_count("a b c"), 2u);
    EXPECT_EQ(d.total_ngrams, 6u);
  }
  {  // An n-gram size of 0 gives one empty n-gram per start position and no crash.
    // "a b" gives three empty n-grams, one per start position 0, 1 and 2, and the empty line gives
    // one. The trailing line break adds no entry.
    const NgramOutlierDetector d = detector_of(0, 0.0, "a b\n\n");
    EXPECT_EQ(d.ngram_count(""), 4u);
    EXPECT_EQ(d.entry_count(), 2u);
  }
  {  // A size beyond every entry: each entry is one n-gram of all its words.
    const NgramOutlierDetector d = detector_of(std::numeric_limits<std::uint64_t>::max(), 0.0, "a b c");
    EXPECT_EQ(d.ngram_count("a b c"), 1u);
    EXPECT_EQ(d.threshold, d.score(0) * 1.0001);  // a single entry is an outlier
    EXPECT_EQ(d.outlier_count, 1u);
  }
}

TEST(NgramOutlierDetector, TopNgramsRankByCountThenFirstSeen) {
  // The counts are s 3, r 2, q 1 and t 1. q and t tie, and q was seen first.
  const NgramOutlierDetector d = detector_of(1, 0.0, "q r s\ns r\nt\ns");
  using Top = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(d.get_top_ngrams(10), (Top{{"s", 3}, {"r", 2}, {"q", 1}, {"t", 1}}));
  EXPECT_EQ(d.get_top_ngrams(3), (Top{{"s", 3}, {"r", 2}, {"q", 1}}));
  EXPECT_TRUE(d.get_top_ngrams(0).empty());
}

// ---- The interned counting against plain text counting -------------------------

Strings plain_words(std::string_view s) {
  // A separator is white space as text::is_white_space defines it, or an ASCII character listed in
  // NGRAM_DELIMITERS. Any other character, multi-byte ones included, is added to the word whole.
  Strings words;
  std::string word;
  for (std::size_t i = 0; i < s.size();) {
    const text::Decoded d = text::decode(s, i);
    // The < 128 guard keeps a larger code point from being narrowed to char and matching a
    // delimiter by its low byte.
    const bool separator = text::is_white_space(d.cp) ||
                           (d.cp < 128 && NGRAM_DELIMITERS.find(static_cast<char>(d.cp)) != std::string_view::npos);
    if (separator) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.append(s.substr(i, d.length));
    }
    i += d.length;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

Strings plain_ngrams(std::string_view s, std::size_t n) {
  const Strings words = plain_words(s);
  auto join = [&](std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? " " : "") + words[from + i];
    return out;
  };
  // Fewer words than n, including none, give a single n-gram of all the words; with no words it is
  // the empty string.
  if (words.size() < n) return {join(0, words.size())};
  Strings grams;
  // With n = 0 this gives words.size() + 1 empty n-grams, one per start position.
  for (std::size_t i = 0; i + n <= words.size(); ++i) grams.push_back(join(i, n));
  return grams;
}

// Counts, scores, their statistics, the automatic threshold and every cut of
// the outliers against plain text counting and a stable sort of all scores.
void expect_plain_counts_and_scores(std::string_view text, const EntryParser& parser, std::size_t n) {
  const NgramOutlierDetector d = detector_of(n, 0.0, text, parser);
  const std::vector<Entry> entries = parser.parse(text);
  std::map<std::string, std::uint64_t> counts;
  std::uint64_t total = 0;
  for (const Entry& e : entries) {
    for (const std::string& g : plain_ngrams(e.content(), n)) ++counts[g], ++total;
  }
  ASSERT_EQ(d.total_ngrams, total);
  ASSERT_EQ(d.distinct_ngrams(), counts.size());
  for (const auto& [gram, count] : counts) ASSERT_EQ(d.ngram_count(gram), count) << gram;
  Scored scores;
  for (std::size_t p = 0; p < entries.size(); ++p) {
    const Strings grams = plain_ngrams(entries[p].content(), n);
    double sum = 0.0;
    // Each occurrence adds its share count / total, so an n-gram repeated within one entry is
    // counted each time. grams is never empty, so the mean never divides by zero.
    for (const std::string& g : grams) sum += static_cast<double>(counts[g]) / static_cast<double>(total);
    scores.emplace_back(p, sum / static_cast<double>(grams.size()));
    // Scores are compared exactly, so the detector must reach the same double values this sum
    // gives.
    ASSERT_EQ(d.score(p), scores.back().second);
  }
  std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(all_scores(n, text, parser), scores);

  // k = ceil(min(max(N × 0.05, 1), N × 0.2)), clamped to [1, N]. For example, N = 4 gives min(1,
  // 0.8) = 0.8, whose ceiling is 1.
  const std::size_t rank = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::ceil(std::min(std::max(scores.size() * 0.05, 1.0), scores.size() * 0.2))), 1,
      scores.size());
  EXPECT_EQ(d.threshold, scores[rank - 1].second * 1.0001);
  double sum = 0.0;
  for (const auto& [p, score] : scores) sum += score;
  const ScoreStatsOutput s = d.get_score_stats();
  EXPECT_EQ(s.min, scores.front().second);
  EXPECT_EQ(s.max, scores.back().second);
  EXPECT_EQ(s.mean, sum / static_cast<double>(scores.size()));
  // For an even count the median is the upper middle score, at index N / 2.
  EXPECT_EQ(s.median, scores[scores.size() / 2].second);
  Scored below;
  for (const auto& item : scores) {
    // Strictly below: a score equal to the threshold is not an outlier.
    if (item.second < d.threshold) below.push_back(item);
  }
  EXPECT_EQ(d.outlier_count, below.size());
  for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{2}, below.size() / 2, below.size(), SIZE_MAX}) {
    // Each cut must be the first k scores below the threshold, and k beyond their number gives all
    // of them.
    EXPECT_EQ(d.lowest_outliers(k), Scored(below.begin(), below.begin() + std::min(k, below.size()))) << k;
  }

  const auto top = d.get_top_ngrams(10);
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(counts[top[i].first], top[i].second);
    if (i > 0) {
      // The top list must not rise in count, and each count must equal the plain count.
      EXPECT_GE(top[i - 1].second, top[i].second);
    }
  }
}

TEST(NgramOutlierDetector, MatchesPlainTextCountingOnBlockEntries) {
  // Entries start at lines beginning with "G" or "S"; the same words stand
  // across a line break in the second.
  const std::string_view text =
      "GET /a [200]\n  retry: x\n\nGET /a\n[200] retry\nx\nS \xE6\x97\xA5\xE3\x80\x80\xE6\x9C\xAC GET\nS\n";
  const EntryParser parser = EntryParser(ParseMode::Block).with_entry_pattern("^[GS]").value();
  // Indented, blank or other lines continue the entry above, so only the four lines starting with
  // G or S open entries.
  ASSERT_EQ(parser.parse(text).size(), 4u);
  for (std::size_t n : {1, 2, 3}) expect_plain_counts_and_scores(text, parser, n);
}

// Runs of equal lines take the n-grams of the line before; a line that only
// starts like it, or a block entry, does not.
TEST(NgramOutlierDetector, MatchesPlainTextCountingOnRepeatedLines) {
  const std::string_view lines = "a b c\na b c\na b c\n\n\nx\na b c\na b c d\na b c d\na b\nx\nx\n";
  for (std::size_t n : {1, 2, 3}) expect_plain_counts_and_scores(lines, kLines, n);
  // Scores in order already: all alike, then rising.
  expect_plain_counts_and_scores("x y\nx y\nx y\nx y", kLines, 2);
  expect_plain_counts_and_scores("p\nq\nq\nr\nr\nr", kLines, 1);
  const std::string_view blocks = "T a b\n c\nT a b\n c\nT a b\nT a b\n c d\n";
  const EntryParser parser = EntryParser(ParseMode::Block).with_entry_pattern("^T").value();
  for (std::size_t n : {1, 2}) expect_plain_counts_and_scores(blocks, parser, n);
}

TEST(NgramOutlierDetector, MatchesPlainTextCountingOnRealLogs) {
  const std::filesystem::path dir = std::filesystem::path(MORVANE_DATA_DIR) / "logs";
  // Skips, rather than fails, when the data folder has no logs.
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no log data at " << dir;
  for (const char* name : {"Apache_2k.log", "HealthApp_2k.log", "Windows_2k.log"}) {
    const std::string text = testing::read_file(dir / name);
    // Each log is checked with n-grams of one and two words.
    for (std::size_t n : {1, 2}) expect_plain_counts_and_scores(text, kLines, n);
  }
}

}  // namespace
}  // namespace morvane
