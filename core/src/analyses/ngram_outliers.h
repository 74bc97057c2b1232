// N-gram outlier detection: entries whose word n-grams are rare in the input.
//
// Words are interned once and every n-gram is counted as its sequence of word
// ids; an n-gram's text is built only when someone asks for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analyses/score_stats.h"
#include "input/entry_parser.h"

namespace morvane {

// Together with White_Space, these characters separate words.
inline constexpr std::string_view NGRAM_DELIMITERS = "[](){}:,;\"'";

class NgramOutlierDetector {
 public:
  // A threshold of 0.0 or below selects the automatic one; any other value
  // (NaN included) is kept as the given threshold.
  NgramOutlierDetector(std::uint64_t ngram_size, double outlier_threshold);

  std::optional<double> given_threshold;
  std::uint64_t ngram_size;
  std::uint64_t total_ngrams = 0;
  // Entries scoring strictly below it are outliers.
  double threshold;
  // How many entries scored strictly below the threshold.
  std::uint64_t outlier_count = 0;

  // The n-grams of one text, in text order. A text with fewer than n words
  // gives one n-gram of all its words (the empty text when it has none).
  std::vector<std::string> extract_ngrams(std::string_view text) const;

  // Counts the n-grams of every entry that `parser` cuts from `text`, scores
  // each entry by the mean relative frequency of its n-grams, ranks the
  // scores and sets `threshold`, the statistics and `outlier_count`. Runs
  // once per detector.
  void process(std::string_view text, const EntryParser& parser);

  // The number of entries scored.
  std::size_t entry_count() const { return scores_.size(); }
  // The score of the entry at `position`.
  double score(std::size_t position) const { return scores_[position]; }
  // The first `k` outliers, lowest score first and equal scores in entry
  // order, as (entry position, score). Takes time in the number of entries
  // and memory in `k` alone.
  std::vector<std::pair<std::uint64_t, double>> lowest_outliers(std::size_t k) const;

  // The k most frequent n-grams, most frequent first; equal counts in the
  // order the n-grams were first seen.
  std::vector<std::pair<std::string, std::uint64_t>> get_top_ngrams(std::size_t k) const;

  ScoreStatsOutput get_score_stats() const { return stats_; }

  // How often the n-gram text occurs over all entries (0 when never).
  std::uint64_t ngram_count(std::string_view ngram) const;
  // The number of distinct n-grams counted.
  std::size_t distinct_ngrams() const { return gram_count_.size(); }

 private:
  std::uint32_t intern_word(std::string_view word);
  std::uint32_t intern_gram(const std::uint32_t* ids, std::size_t n);
  std::string gram_text(std::uint32_t gram) const;
  std::string_view word_text(std::uint32_t word) const;

  // Each entry's score, in entry order; 8 bytes an entry is all the
  // detector keeps of them.
  std::vector<double> scores_;
  ScoreStatsOutput stats_;
  // Words: bytes in one arena, open-addressing table of id + 1.
  std::string word_bytes_;
  std::vector<std::size_t> word_start_{0};
  std::vector<std::uint64_t> word_hash_;
  std::vector<std::uint32_t> word_slots_;
  // N-grams: word id sequences in one arena, their counts, same kind of table.
  std::vector<std::uint32_t> gram_words_;
  std::vector<std::size_t> gram_start_{0};
  std::vector<std::uint64_t> gram_hash_;
  std::vector<std::uint64_t> gram_count_;
  std::vector<std::uint32_t> gram_slots_;
};

}  // namespace morvane
