#include "analyses/ngram_outliers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/text.h"
#include "testing/line_entries.h"
#include "testing/shared_data.h"

namespace morvane {
namespace {

using testing::block_entry;
using testing::line_entries;
using Strings = std::vector<std::string>;

NgramOutlierDetector detector_of(std::uint64_t n, double threshold, const std::vector<Entry>& entries) {
  NgramOutlierDetector d(n, threshold);
  d.process(entries);
  return d;
}

TEST(NgramExtraction, CutsWordsAtWhiteSpaceAndDelimiters) {
  struct Case {
    std::uint64_t n;
    std::string text;
    Strings ngrams;
  };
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
  const NgramOutlierDetector d = detector_of(2, 0.0, line_entries({"a b", "a b", "c d"}));
  EXPECT_EQ(d.ngram_count("a b"), 2u);
  EXPECT_EQ(d.ngram_count("c d"), 1u);
  EXPECT_EQ(d.ngram_count("b c"), 0u);
  EXPECT_EQ(d.total_ngrams, 3u);
  ASSERT_EQ(d.scores.size(), 3u);
  EXPECT_EQ(d.scores[0], (std::pair<std::uint64_t, double>{2, 1.0 / 3.0}));
  EXPECT_EQ(d.scores[1], (std::pair<std::uint64_t, double>{0, 2.0 / 3.0}));
  EXPECT_EQ(d.scores[2], (std::pair<std::uint64_t, double>{1, 2.0 / 3.0}));
  EXPECT_EQ(d.threshold, 0.33336666666666664);
  EXPECT_FALSE(d.given_threshold.has_value());
  const ScoreStatsOutput s = d.get_score_stats();
  EXPECT_EQ(s.min, 1.0 / 3.0);
  EXPECT_EQ(s.max, 2.0 / 3.0);
  EXPECT_EQ(s.mean, 0.5555555555555555);
  EXPECT_EQ(s.median, 2.0 / 3.0);
  EXPECT_EQ(d.get_top_ngrams(10), (std::vector<std::pair<std::string, std::uint64_t>>{{"a b", 2}, {"c d", 1}}));
}

// The automatic threshold sits just above the k-th lowest score, with
// k = ceil(N / 20) clamped to [1, N / 5].
TEST(NgramOutlierDetector, AutomaticThresholdTakesTheKthLowestScore) {
  const std::pair<std::size_t, std::size_t> cases[] = {{1, 1}, {2, 1}, {20, 1}, {21, 2}, {40, 2}, {41, 3}};
  for (const auto& [count, k] : cases) {
    // Entry i holds a unique word and i + 1 copies of a shared one (n = 1),
    // so the scores rise strictly with i.
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) {
      std::string t = "u" + std::to_string(i);
      for (std::size_t r = 0; r <= i; ++r) t += " z";
      texts.push_back(t);
    }
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) entries.push_back(Entry::from_line(texts[i], i + 1));
    const NgramOutlierDetector d = detector_of(1, 0.0, entries);
    EXPECT_EQ(d.threshold, d.scores[k - 1].second * 1.0001) << count;
    std::size_t below = 0;
    for (const auto& [position, score] : d.scores) below += score < d.threshold;
    EXPECT_EQ(below, k) << count;
  }
}

TEST(NgramOutlierDetector, GivenThresholds) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Entry> entries = line_entries({"a b", "a b", "c d"});
  struct Case {
    double given;
    bool kept;
    double initial;  // before process
  };
  const Case cases[] = {{0.5, true, 0.5}, {inf, true, inf}, {nan, true, 0.0}, {0.0, false, 0.0}, {-2.0, false, 0.0}};
  for (const Case& c : cases) {
    NgramOutlierDetector d(2, c.given);
    EXPECT_EQ(d.threshold, c.initial) << c.given;
    EXPECT_EQ(d.given_threshold.has_value(), c.kept) << c.given;
    d.process(entries);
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
    const NgramOutlierDetector d = detector_of(2, 0.0, {});
    EXPECT_TRUE(d.scores.empty());
    EXPECT_EQ(d.threshold, 0.0);
    const ScoreStatsOutput s = d.get_score_stats();
    EXPECT_EQ(std::vector<double>({s.min, s.max, s.mean, s.median}), std::vector<double>(4, 0.0));
    EXPECT_TRUE(d.get_top_ngrams(10).empty());
  }
  {  // Identical entries all fall below the automatic threshold.
    const NgramOutlierDetector d = detector_of(2, 0.0, line_entries({"x y z", "x y z", "x y z", "x y z"}));
    for (const auto& [position, score] : d.scores) EXPECT_LT(score, d.threshold);
  }
  {  // Entries without words share the empty n-gram; shorter ones count beside full ones.
    const NgramOutlierDetector d = detector_of(3, 0.0, line_entries({"", ":;", "a b", "a b c", "a b c d"}));
    EXPECT_EQ(d.ngram_count(""), 2u);
    EXPECT_EQ(d.ngram_count("a b"), 1u);
    EXPECT_EQ(d.ngram_count("a b c"), 2u);
    EXPECT_EQ(d.total_ngrams, 6u);
  }
  {  // An n-gram size of 0 gives one empty n-gram per start position and no crash.
    const NgramOutlierDetector d = detector_of(0, 0.0, line_entries({"a b", ""}));
    EXPECT_EQ(d.ngram_count(""), 4u);
    EXPECT_EQ(d.scores.size(), 2u);
  }
  {  // A size beyond every entry: each entry is one n-gram of all its words.
    const NgramOutlierDetector d = detector_of(std::numeric_limits<std::uint64_t>::max(), 0.0, line_entries({"a b c"}));
    EXPECT_EQ(d.ngram_count("a b c"), 1u);
    EXPECT_EQ(d.threshold, d.scores[0].second * 1.0001);  // a single entry is an outlier
  }
}

TEST(NgramOutlierDetector, TopNgramsRankByCountThenFirstSeen) {
  const NgramOutlierDetector d = detector_of(1, 0.0, line_entries({"q r s", "s r", "t", "s"}));
  using Top = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(d.get_top_ngrams(10), (Top{{"s", 3}, {"r", 2}, {"q", 1}, {"t", 1}}));
  EXPECT_EQ(d.get_top_ngrams(3), (Top{{"s", 3}, {"r", 2}, {"q", 1}}));
  EXPECT_TRUE(d.get_top_ngrams(0).empty());
}

// ---- The interned counting against plain text counting -------------------------

Strings plain_words(std::string_view s) {
  Strings words;
  std::string word;
  for (std::size_t i = 0; i < s.size();) {
    const text::Decoded d = text::decode(s, i);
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
  if (words.size() < n) return {join(0, words.size())};
  Strings grams;
  for (std::size_t i = 0; i + n <= words.size(); ++i) grams.push_back(join(i, n));
  return grams;
}

void expect_plain_counts_and_scores(const std::vector<Entry>& entries, std::size_t n) {
  const NgramOutlierDetector d = detector_of(n, 0.0, entries);
  std::map<std::string, std::uint64_t> counts;
  std::uint64_t total = 0;
  for (const Entry& e : entries) {
    for (const std::string& g : plain_ngrams(e.content(), n)) ++counts[g], ++total;
  }
  ASSERT_EQ(d.total_ngrams, total);
  ASSERT_EQ(d.distinct_ngrams(), counts.size());
  for (const auto& [gram, count] : counts) ASSERT_EQ(d.ngram_count(gram), count) << gram;
  std::vector<std::pair<std::uint64_t, double>> scores;
  for (std::size_t p = 0; p < entries.size(); ++p) {
    const Strings grams = plain_ngrams(entries[p].content(), n);
    double sum = 0.0;
    for (const std::string& g : grams) sum += static_cast<double>(counts[g]) / static_cast<double>(total);
    scores.emplace_back(p, sum / static_cast<double>(grams.size()));
  }
  std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(d.scores, scores);
  const auto top = d.get_top_ngrams(10);
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(counts[top[i].first], top[i].second);
    if (i > 0) {
      EXPECT_GE(top[i - 1].second, top[i].second);
    }
  }
}

TEST(NgramOutlierDetector, MatchesPlainTextCountingOnBlockEntries) {
  std::vector<Entry> entries;
  entries.push_back(block_entry({"GET /a [200]", "  retry: x", ""}, 1));
  entries.push_back(block_entry({"GET /a", "[200] retry", "x"}, 4));  // same words across a line break
  entries.push_back(Entry::from_line("\xE6\x97\xA5\xE3\x80\x80\xE6\x9C\xAC GET", 7));
  entries.push_back(Entry::from_line("", 8));
  for (std::size_t n : {1, 2, 3}) expect_plain_counts_and_scores(entries, n);
}

TEST(NgramOutlierDetector, MatchesPlainTextCountingOnRealLogs) {
  const std::filesystem::path dir = std::filesystem::path(MORVANE_DATA_DIR) / "logs";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no log data at " << dir;
  for (const char* name : {"Apache_2k.log", "HealthApp_2k.log", "Windows_2k.log"}) {
    const std::string text = testing::read_file(dir / name);
    std::vector<Entry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      entries.push_back(Entry::from_line(std::string_view(text).substr(start, end - start), entries.size() + 1));
      start = end + 1;
    }
    for (std::size_t n : {1, 2}) expect_plain_counts_and_scores(entries, n);
  }
}

}  // namespace
}  // namespace morvane
