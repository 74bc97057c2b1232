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
#include "input/entry.h"

namespace morvane {

// Together with White_Space, these characters separate words.
inline constexpr std::string_view NGRAM_DELIMITERS = "[](){}:,;\"'";

class NgramOutlierDetector {
 public:
  // A threshold of 0.0 or below selects the automatic one; any other value
  // (NaN included) is kept as the given threshold.
  NgramOutlierDetector(std::uint64_t ngram_size, double outlier_threshold);

  std::optional<double> given_threshold;
  // (entry position, score), lowest score first after `process`.
  std::vector<std::pair<std::uint64_t, double>> scores;
  std::uint64_t ngram_size;
  std::uint64_t total_ngrams = 0;
  // Entries scoring strictly below it are outliers.
  double threshold;

  // The n-grams of one text, in text order. A text with fewer than n words
  // gives one n-gram of all its words (the empty text when it has none).
  std::vector<std::string> extract_ngrams(std::string_view text) const;

  // Counts the n-grams of every entry, scores each entry by the mean relative
  // frequency of its n-grams, ranks the scores and sets `threshold`.
  void process(const std::vector<Entry>& entries);

  // The k most frequent n-grams, most frequent first; equal counts in the
  // order the n-grams were first seen.
  std::vector<std::pair<std::string, std::uint64_t>> get_top_ngrams(std::size_t k) const;

  ScoreStatsOutput get_score_stats() const;

  // How often the n-gram text occurs over all entries (0 when never).
  std::uint64_t ngram_count(std::string_view ngram) const;
  // The number of distinct n-grams counted.
  std::size_t distinct_ngrams() const { return gram_count_.size(); }

 private:
  std::uint32_t intern_word(std::string_view word);
  std::uint32_t intern_gram(const std::uint32_t* ids, std::size_t n);
  std::string gram_text(std::uint32_t gram) const;
  std::string_view word_text(std::uint32_t word) const;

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
