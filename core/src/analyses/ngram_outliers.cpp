#include "analyses/ngram_outliers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "base/first_k.h"
#include "base/hash.h"
#include "base/passing_list.h"
#include "base/text.h"

namespace morvane {
namespace {

// The flag of an entry's last n-gram in the list of occurrences, above
// every n-gram id.
constexpr std::uint32_t kLastOfEntry = std::uint32_t{1} << 31;

constexpr std::array<bool, 128> kAsciiSeparator = [] {
  std::array<bool, 128> table{};
  for (char c = 0x09; c <= 0x0D; ++c) table[static_cast<unsigned char>(c)] = true;
  table[' '] = true;
  for (char c : NGRAM_DELIMITERS) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// Calls `f` with every word of `s`: the non-empty pieces between White_Space
// characters and NGRAM_DELIMITERS, in text order.
template <class F>
void for_each_word(std::string_view s, F&& f) {
  constexpr std::size_t none = std::string_view::npos;
  std::size_t start = none;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t length = 1;
    bool separator;
    if (b < 0x80) {
      separator = kAsciiSeparator[b];
    } else {
      const text::Decoded d = text::decode(s, i);
      length = d.length;
      separator = text::is_white_space(d.cp);
    }
    if (separator) {
      if (start != none) f(s.substr(start, i - start));
      start = none;
    } else if (start == none) {
      start = i;
    }
    i += length;
  }
  if (start != none) f(s.substr(start));
}

// The hash of an n-gram's word ids.
std::uint64_t hash_ids(const std::uint32_t* ids, std::size_t n) {
  std::uint64_t h = bytes::process_seed() ^ n;
  for (std::size_t i = 0; i < n; ++i) h = hash::combine(h, ids[i]);
  return h;
}

// Open addressing over ids stored as id + 1 (0 is an empty slot); the
// table is kept at most half full.
template <class Matches>
std::size_t probe(const std::vector<std::uint32_t>& slots, std::uint64_t hash, Matches matches) {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  while (slots[i] != 0 && !matches(slots[i] - 1)) i = (i + 1) & mask;
  return i;
}

void reserve_slot(std::vector<std::uint32_t>& slots, const std::vector<std::uint64_t>& hashes) {
  if (hashes.size() >= std::numeric_limits<std::uint32_t>::max() - 1) {
    throw std::length_error("too many distinct words or n-grams");
  }
  if ((hashes.size() + 1) * 2 <= slots.size()) return;
  slots.assign(std::max<std::size_t>(64, slots.size() * 2), 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t id = 0; id < hashes.size(); ++id) {
    std::size_t i = hashes[id] & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<std::uint32_t>(id + 1);
  }
}

}  // namespace

NgramOutlierDetector::NgramOutlierDetector(std::uint64_t n, double outlier_threshold)
    : ngram_size(n), threshold(outlier_threshold > 0.0 ? outlier_threshold : 0.0) {
  if (!(outlier_threshold <= 0.0)) given_threshold = outlier_threshold;
}

std::vector<std::string> NgramOutlierDetector::extract_ngrams(std::string_view text) const {
  std::vector<std::string_view> words;
  for_each_word(text, [&](std::string_view w) { words.push_back(w); });
  auto join = [&](std::size_t from, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out.push_back(' ');
      out.append(words[from + i]);
    }
    return out;
  };
  if (words.size() < ngram_size) return {join(0, words.size())};
  std::vector<std::string> grams;
  for (std::size_t i = 0; i + ngram_size <= words.size(); ++i) grams.push_back(join(i, ngram_size));
  return grams;
}

std::string_view NgramOutlierDetector::word_text(std::uint32_t word) const {
  return std::string_view(word_bytes_).substr(word_start_[word], word_start_[word + 1] - word_start_[word]);
}

std::uint32_t NgramOutlierDetector::intern_word(std::string_view word) {
  const std::uint64_t h = hash::text(word);
  reserve_slot(word_slots_, word_hash_);
  const std::size_t slot =
      probe(word_slots_, h, [&](std::uint32_t id) { return word_hash_[id] == h && word_text(id) == word; });
  if (word_slots_[slot] != 0) return word_slots_[slot] - 1;
  const auto id = static_cast<std::uint32_t>(word_hash_.size());
  word_bytes_.append(word);
  word_start_.push_back(word_bytes_.size());
  word_hash_.push_back(h);
  word_slots_[slot] = id + 1;
  return id;
}

std::uint32_t NgramOutlierDetector::intern_gram(const std::uint32_t* ids, std::size_t n) {
  const std::uint64_t h = hash_ids(ids, n);
  reserve_slot(gram_slots_, gram_hash_);
  const std::size_t slot = probe(gram_slots_, h, [&](std::uint32_t g) {
    return gram_hash_[g] == h && gram_start_[g + 1] - gram_start_[g] == n &&
           std::equal(ids, ids + n, gram_words_.begin() + static_cast<std::ptrdiff_t>(gram_start_[g]));
  });
  if (gram_slots_[slot] != 0) {
    const std::uint32_t g = gram_slots_[slot] - 1;
    ++gram_count_[g];
    return g;
  }
  const auto g = static_cast<std::uint32_t>(gram_hash_.size());
  if (g == kLastOfEntry) throw std::length_error("too many distinct words or n-grams");
  gram_words_.insert(gram_words_.end(), ids, ids + n);
  gram_start_.push_back(gram_words_.size());
  gram_hash_.push_back(h);
  gram_count_.push_back(1);
  gram_slots_[slot] = g + 1;
  return g;
}

std::string NgramOutlierDetector::gram_text(std::uint32_t gram) const {
  std::string out;
  for (std::size_t i = gram_start_[gram]; i < gram_start_[gram + 1]; ++i) {
    if (i > gram_start_[gram]) out.push_back(' ');
    out.append(word_text(gram_words_[i]));
  }
  return out;
}

void NgramOutlierDetector::process(std::string_view text, const EntryParser& parser) {
  // Counting pass: each entry's n-gram ids, the last one of an entry
  // flagged, kept for the scoring pass, which frees them as it reads them.
  PassingList<std::uint32_t> occurrences;
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> last_grams;  // the n-gram ids of the last entry
  // Logs repeat lines: an entry of one line equal to the one before has its
  // n-grams, which only count once more.
  std::optional<std::string_view> previous_line;
  const auto n = static_cast<std::size_t>(ngram_size);
  std::size_t entries = 0;
  parser.for_each_entry(text, [&](Entry&& entry) {
    ++entries;
    const bool one_line = entry.line_count() == 1;
    if (one_line && previous_line == entry.line(0)) {
      for (const std::uint32_t g : last_grams) ++gram_count_[g];
    } else {
      previous_line = one_line ? std::optional(entry.line(0)) : std::nullopt;
      ids.clear();
      // Lines are joined by "\n", a separator, so no word spans two lines.
      entry.for_each_line([&](std::string_view line) {
        for_each_word(line, [&](std::string_view w) { ids.push_back(intern_word(w)); });
      });
      last_grams.clear();
      if (ids.size() < n) {
        last_grams.push_back(intern_gram(ids.data(), ids.size()));
      } else {
        for (std::size_t i = 0; i + n <= ids.size(); ++i) last_grams.push_back(intern_gram(ids.data() + i, n));
      }
    }
    for (std::size_t i = 0; i + 1 < last_grams.size(); ++i) occurrences.push_back(last_grams[i]);
    occurrences.push_back(last_grams.back() | kLastOfEntry);
  });
  total_ngrams = occurrences.size();

  // Scoring pass: the mean relative frequency of the entry's n-grams.
  const auto total = static_cast<double>(total_ngrams);
  scores_.reserve(entries);
  double sum = 0.0;
  std::size_t grams = 0;
  for (std::size_t i = 0; i < occurrences.size(); ++i) {
    const std::uint32_t o = occurrences.take(i);
    sum += static_cast<double>(gram_count_[o & ~kLastOfEntry]) / total;
    ++grams;
    if ((o & kLastOfEntry) != 0) {
      scores_.push_back(sum / static_cast<double>(grams));
      sum = 0.0;
      grams = 0;
    }
  }
  occurrences = PassingList<std::uint32_t>();

  // The ranks need the scores in order, not which entry holds each: a copy
  // of the scores alone is sorted. Scores are never NaN, so equal scores
  // are alike and the order of the copy is that of a stable sort.
  // Scores ascending in entry order already (one line repeated, say) need
  // no copy.
  std::vector<double> copy;
  if (!std::is_sorted(scores_.begin(), scores_.end())) {
    copy = scores_;
    std::sort(copy.begin(), copy.end());
  }
  const std::vector<double>& sorted = copy.empty() ? scores_ : copy;
  if (given_threshold) {
    threshold = *given_threshold;
  } else if (sorted.empty()) {
    threshold = 0.0;
  } else {
    // About the lowest 5%, at least one entry and at most a fifth.
    const auto count = static_cast<double>(sorted.size());
    double k = count * 0.05;
    if (k < 1.0) k = 1.0;
    if (k > count * 0.2) k = count * 0.2;
    k = std::ceil(k);
    const std::size_t rank = std::clamp<std::size_t>(static_cast<std::size_t>(k), 1, sorted.size());
    threshold = sorted[rank - 1] * 1.0001;
  }
  // No score is below a NaN threshold, and lower_bound then finds none.
  outlier_count =
      static_cast<std::uint64_t>(std::lower_bound(sorted.begin(), sorted.end(), threshold) - sorted.begin());
  if (!sorted.empty()) {
    stats_.min = sorted.front();
    stats_.max = sorted.back();
    // Summed lowest first.
    double all = 0.0;
    for (double s : sorted) all += s;
    stats_.mean = all / static_cast<double>(sorted.size());
    stats_.median = sorted[sorted.size() / 2];
  }
}

std::vector<std::pair<std::uint64_t, double>> NgramOutlierDetector::lowest_outliers(std::size_t k) const {
  using Scored = std::pair<std::uint64_t, double>;
  // Lower score first, then lower position: the order of a stable sort by score.
  const auto before = [](const Scored& a, const Scored& b) {
    return a.second < b.second || (a.second == b.second && a.first < b.first);
  };
  FirstK<Scored, decltype(before)> kept(std::min<std::uint64_t>(k, outlier_count), before);
  for (std::size_t p = 0; p < scores_.size(); ++p) {
    if (scores_[p] < threshold) kept.offer({p, scores_[p]});
  }
  return std::move(kept).take();
}

std::vector<std::pair<std::string, std::uint64_t>> NgramOutlierDetector::get_top_ngrams(std::size_t k) const {
  std::vector<std::uint32_t> order(gram_count_.size());
  for (std::size_t g = 0; g < order.size(); ++g) order[g] = static_cast<std::uint32_t>(g);
  const std::size_t keep = std::min(k, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                    [&](std::uint32_t a, std::uint32_t b) {
                      if (gram_count_[a] != gram_count_[b]) return gram_count_[a] > gram_count_[b];
                      return a < b;
                    });
  std::vector<std::pair<std::string, std::uint64_t>> top;
  top.reserve(keep);
  for (std::size_t i = 0; i < keep; ++i) top.emplace_back(gram_text(order[i]), gram_count_[order[i]]);
  return top;
}

std::uint64_t NgramOutlierDetector::ngram_count(std::string_view ngram) const {
  // An n-gram text is its words joined by single spaces.
  std::vector<std::uint32_t> ids;
  if (!ngram.empty()) {
    for (std::size_t start = 0;;) {
      const std::size_t end = std::min(ngram.find(' ', start), ngram.size());
      const std::string_view word = ngram.substr(start, end - start);
      if (word_slots_.empty()) return 0;
      const std::uint64_t h = hash::text(word);
      const std::size_t slot =
          probe(word_slots_, h, [&](std::uint32_t id) { return word_hash_[id] == h && word_text(id) == word; });
      if (word_slots_[slot] == 0) return 0;
      ids.push_back(word_slots_[slot] - 1);
      if (end == ngram.size()) break;
      start = end + 1;
    }
  }
  if (gram_slots_.empty()) return 0;
  const std::uint64_t h = hash_ids(ids.data(), ids.size());
  const std::size_t slot = probe(gram_slots_, h, [&](std::uint32_t g) {
    return gram_hash_[g] == h && gram_start_[g + 1] - gram_start_[g] == ids.size() &&
           std::equal(ids.begin(), ids.end(), gram_words_.begin() + static_cast<std::ptrdiff_t>(gram_start_[g]));
  });
  return gram_slots_[slot] == 0 ? 0 : gram_count_[gram_slots_[slot] - 1];
}

}  // namespace morvane
