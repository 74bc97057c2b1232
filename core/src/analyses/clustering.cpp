#include "analyses/clustering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/text.h"

namespace morvane {
namespace {

// ---- Bit-parallel Levenshtein -----------------------------------------------
//
// Myers' algorithm in Hyyrö's formulation: the pattern's column of the
// distance table is kept as vertical deltas in 64-bit words, one word per 64
// pattern characters, and each text character advances all words at once.
// Time is (pattern length / 64) x text length; memory is linear in the pattern.

constexpr std::size_t kWord = 64;
constexpr std::size_t kSlots = 128;  // open-addressing slots per block, at most 64 used
constexpr std::size_t kKeptPattern = 64 * kWord;  // longest pattern whose tables stay allocated

// For each block of 64 pattern characters and each character, the bit mask
// of the rows holding that character. ASCII characters index a dense table;
// others go to a small hash table per block, so memory stays proportional to
// the pattern whatever its alphabet.
class PatternMasks {
 public:
  void build(std::u32string_view pattern) {
    blocks_ = (pattern.size() + kWord - 1) / kWord;
    if (ascii_.size() < 128 * blocks_) ascii_.resize(128 * blocks_, 0);
    has_other_ = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const char32_t c = pattern[i];
      const std::size_t w = i / kWord;
      const std::uint64_t bit = std::uint64_t{1} << (i % kWord);
      if (c < 128) {
        ascii_[c * blocks_ + w] |= bit;
      } else {
        if (!has_other_) {
          has_other_ = true;
          if (keys_.size() < kSlots * blocks_) {
            keys_.resize(kSlots * blocks_, 0);
            masks_.resize(kSlots * blocks_, 0);
          }
        }
        const std::size_t s = find_slot(w, c);
        if (keys_[s] == 0) used_.push_back(s);
        keys_[s] = c;
        masks_[s] |= bit;
      }
    }
  }

  // Returns the tables to all zeros, touching only what `build` set. The
  // hash slots are emptied from the list kept by `build`: looking them up
  // again would stop at a slot already emptied and miss a character placed
  // past it, leaving a stale entry behind.
  void clear(std::u32string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      const char32_t c = pattern[i];
      if (c < 128) ascii_[c * blocks_ + i / kWord] = 0;
    }
    for (std::size_t s : used_) {
      keys_[s] = 0;
      masks_[s] = 0;
    }
    used_.clear();
  }

  std::uint64_t get(std::size_t w, char32_t c) const {
    if (c < 128) return ascii_[c * blocks_ + w];
    if (!has_other_) return 0;
    return masks_[find_slot(w, c)];
  }

  // The masks of an ASCII character for all blocks, contiguous.
  const std::uint64_t* ascii_row(char32_t c) const { return &ascii_[c * blocks_]; }

 private:
  // The slot holding `c` in block `w`, or the empty slot where it would go.
  // Slots are only emptied all together by `clear`, so probe chains never
  // break.
  std::size_t find_slot(std::size_t w, char32_t c) const {
    const std::size_t base = w * kSlots;
    std::size_t h = (static_cast<std::uint32_t>(c) * 0x9E3779B1u) >> 25;
    while (keys_[base + h] != 0 && keys_[base + h] != c) h = (h + 1) & (kSlots - 1);
    return base + h;
  }

  std::size_t blocks_ = 0;
  bool has_other_ = false;
  std::vector<std::uint64_t> ascii_;
  std::vector<char32_t> keys_;  // 0 marks an empty slot: NUL is ASCII
  std::vector<std::uint64_t> masks_;
  std::vector<std::size_t> used_;  // the hash slots `build` filled
};

struct Scratch {
  PatternMasks masks;
  std::vector<std::uint64_t> pv, mv;
};

// Distance between `pattern` (1 to 64 characters) and `text`, or a value
// above `max` as soon as the last row proves it will exceed `max`.
std::size_t levenshtein_word(const PatternMasks& masks, std::size_t m, std::u32string_view text, std::size_t max) {
  std::uint64_t pv = ~std::uint64_t{0};
  std::uint64_t mv = 0;
  const std::uint64_t last = std::uint64_t{1} << (m - 1);
  std::size_t score = m;
  const std::size_t n = text.size();
  for (std::size_t j = 0; j < n; ++j) {
    const std::uint64_t eq = masks.get(0, text[j]);
    const std::uint64_t xv = eq | mv;
    const std::uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
    std::uint64_t ph = mv | ~(xh | pv);
    std::uint64_t mh = pv & xh;
    score += (ph & last) != 0;
    score -= (mh & last) != 0;
    // The last row can fall by at most one per remaining column.
    if (score > max + (n - j - 1)) return max + 1;
    ph = (ph << 1) | 1;
    mh <<= 1;
    pv = mh | ~(xv | ph);
    mv = ph & xv;
  }
  return score;
}

// One column step of a block. The horizontal delta entering the block's top
// row comes in as two carry bits (+1, -1) and the one leaving its row `top`
// goes out through them.
inline void advance_block(std::uint64_t eq, std::uint64_t& pv, std::uint64_t& mv, std::uint64_t& hp_carry,
                          std::uint64_t& hn_carry, unsigned top) {
  const std::uint64_t x = eq | hn_carry;
  const std::uint64_t d0 = (((x & pv) + pv) ^ pv) | x | mv;
  std::uint64_t hp = mv | ~(d0 | pv);
  std::uint64_t hn = d0 & pv;
  const std::uint64_t hp_in = hp_carry;
  const std::uint64_t hn_in = hn_carry;
  hp_carry = (hp >> top) & 1;
  hn_carry = (hn >> top) & 1;
  hp = (hp << 1) | hp_in;
  hn = (hn << 1) | hn_in;
  pv = hn | ~(d0 | hp);
  mv = hp & d0;
}

std::size_t levenshtein_blocks(Scratch& s, std::size_t m, std::u32string_view text, std::size_t max) {
  const std::size_t blocks = (m + kWord - 1) / kWord;
  s.pv.assign(blocks, ~std::uint64_t{0});
  s.mv.assign(blocks, 0);
  std::uint64_t* pvs = s.pv.data();
  std::uint64_t* mvs = s.mv.data();
  const std::size_t inner = blocks - 1;
  const auto last_bit = static_cast<unsigned>((m - 1) % kWord);
  std::size_t score = m;
  const std::size_t n = text.size();
  for (std::size_t j = 0; j < n; ++j) {
    const char32_t c = text[j];
    std::uint64_t hp_carry = 1;  // row 0 of the table grows by one per column
    std::uint64_t hn_carry = 0;
    if (c < 128) {
      const std::uint64_t* row = s.masks.ascii_row(c);
      for (std::size_t w = 0; w < inner; ++w) advance_block(row[w], pvs[w], mvs[w], hp_carry, hn_carry, kWord - 1);
      advance_block(row[inner], pvs[inner], mvs[inner], hp_carry, hn_carry, last_bit);
    } else {
      for (std::size_t w = 0; w < inner; ++w) {
        advance_block(s.masks.get(w, c), pvs[w], mvs[w], hp_carry, hn_carry, kWord - 1);
      }
      advance_block(s.masks.get(inner, c), pvs[inner], mvs[inner], hp_carry, hn_carry, last_bit);
    }
    score = score + hp_carry - hn_carry;
    if (score > max + (n - j - 1)) return max + 1;
  }
  return score;
}

}  // namespace

std::size_t bounded_levenshtein(std::u32string_view a, std::u32string_view b, std::size_t max) {
  // A shared prefix or suffix never changes the distance.
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  a.remove_prefix(prefix);
  b.remove_prefix(prefix);
  std::size_t suffix = 0;
  while (suffix < a.size() && suffix < b.size() && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
  a.remove_suffix(suffix);
  b.remove_suffix(suffix);

  if (a.size() > b.size()) std::swap(a, b);  // a is the pattern, the shorter
  if (a.empty()) return b.size();
  max = std::min(max, b.size());  // the distance never exceeds the longer length
  if (b.size() - a.size() > max) return max + 1;

  // Reused between calls so that short comparisons allocate nothing; the
  // tables of a very long pattern are released again after its call.
  thread_local Scratch scratch;
  scratch.masks.build(a);
  const std::size_t d = a.size() <= kWord ? levenshtein_word(scratch.masks, a.size(), b, max)
                                          : levenshtein_blocks(scratch, a.size(), b, max);
  scratch.masks.clear(a);
  if (a.size() > kKeptPattern) scratch = Scratch();
  return d;
}

namespace {

// The largest d in [0, m] with d / m <= threshold in 64-bit floats, or -1
// when none. Division by a fixed m is monotone in d, so the joining
// distances form exactly the range [0, result].
std::int64_t largest_joining_distance(std::size_t m, double threshold) {
  const double dm = static_cast<double>(m);
  if (!(threshold >= 0.0)) return -1;  // negative or NaN
  if (threshold >= 1.0) return static_cast<std::int64_t>(m);
  auto joins = [&](std::int64_t d) { return static_cast<double>(d) / dm <= threshold; };
  auto d = static_cast<std::int64_t>(std::floor(threshold * dm));
  d = std::clamp<std::int64_t>(d, 0, static_cast<std::int64_t>(m));
  while (d < static_cast<std::int64_t>(m) && joins(d + 1)) ++d;
  while (d >= 0 && !joins(d)) --d;
  return d;
}

// A character histogram of a text in 128 buckets (ASCII exact, other
// characters folded in) with counts capped at 255. Merging characters and
// capping counts only shrink the surpluses of one text over the other, so the
// bound below still holds: a cheap test that rejects most unrelated pairs
// before the kernel runs.
struct Histogram {
  std::array<std::uint8_t, 128> counts{};
  std::uint32_t total = 0;  // sum of the capped counts

  explicit Histogram(std::u32string_view chars) {
    for (char32_t c : chars) {
      const std::size_t b = c < 128 ? c : (static_cast<std::uint32_t>(c) * 0x9E3779B1u) >> 25;
      if (counts[b] < 255) ++counts[b];
    }
    for (std::uint8_t n : counts) total += n;
  }
};

// Every character of one text that the other lacks costs an edit, so the
// distance is at least the larger surplus, max(P, N), where P + N is the
// summed difference of the counts and P - N the difference of the totals.
std::size_t histogram_bound(const Histogram& a, const Histogram& b) {
  std::uint32_t diff = 0;
  for (std::size_t i = 0; i < 128; ++i) {
    diff += static_cast<std::uint32_t>(std::abs(static_cast<int>(a.counts[i]) - static_cast<int>(b.counts[i])));
  }
  const std::uint32_t skew = a.total > b.total ? a.total - b.total : b.total - a.total;
  return (diff + skew) / 2;
}

}  // namespace

std::uint64_t edit_distance(std::string_view a, std::string_view b) {
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  return bounded_levenshtein(text::code_points(a), text::code_points(b), std::numeric_limits<std::size_t>::max());
}

void EditDistanceClusterer::process(const std::vector<Entry>& entries) {
  const std::size_t n = entries.size();
  if (n == 0) return;

  // Each content is decoded once; every comparison reads the code points.
  std::u32string points;
  std::vector<std::size_t> start(n + 1);
  std::vector<std::size_t> bytes(n);
  std::string content;
  for (std::size_t i = 0; i < n; ++i) {
    content.clear();
    entries[i].append_content(content);
    bytes[i] = content.size();
    start[i] = points.size();
    points += text::code_points(content);
  }
  start[n] = points.size();
  const std::u32string_view all(points);
  auto chars = [&](std::size_t i) { return all.substr(start[i], start[i + 1] - start[i]); };
  std::vector<Histogram> histograms;
  histograms.reserve(n);
  for (std::size_t i = 0; i < n; ++i) histograms.emplace_back(chars(i));

  // Whether `l` joins the leader `k`: normalised distance d / m <= threshold,
  // with m the longer byte length and 0.0 when both texts are empty.
  auto joins = [&](std::size_t k, std::size_t l) {
    const std::size_t m = std::max(bytes[k], bytes[l]);
    if (m == 0) return 0.0 <= threshold;
    if (bytes[k] == 0 || bytes[l] == 0) return 1.0 <= threshold;  // d is the other's byte length
    const std::int64_t dmax = largest_joining_distance(m, threshold);
    if (dmax < 0) return false;
    const std::u32string_view a = chars(k);
    const std::u32string_view b = chars(l);
    const auto limit = static_cast<std::size_t>(dmax);
    // The distance is at least the difference of the character counts.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return false;
    if (histogram_bound(histograms[k], histograms[l]) > limit) return false;
    return bounded_levenshtein(a, b, limit) <= limit;
  };

  // Below 0 (or NaN) not even two empty texts join: no comparison can succeed.
  const bool can_join = threshold >= 0.0;
  std::vector<char> taken(n, 0);
  for (std::size_t k = 0; k < n; ++k) {
    if (taken[k]) continue;
    taken[k] = 1;
    Cluster cluster;
    cluster.representative = entries[k].content();
    cluster.members.push_back(k);
    cluster.line_numbers = entries[k].line_numbers();
    for (std::size_t l = k + 1; can_join && l < n; ++l) {
      if (taken[l] || !joins(k, l)) continue;
      taken[l] = 1;
      cluster.members.push_back(l);
      for (std::size_t i = 0; i < entries[l].line_count(); ++i) cluster.line_numbers.push_back(entries[l].line_number(i));
    }
    clusters.push_back(std::move(cluster));
  }
  if (clusters.size() > 1) {
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& x, const Cluster& y) { return x.members.size() > y.members.size(); });
  }
}

std::string cluster_label(std::string_view representative) {
  std::string_view line = representative;
  if (const std::size_t nl = line.find('\n'); nl != std::string_view::npos) {
    line = line.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  constexpr std::size_t kMaxChars = 60;
  const std::size_t open = line.find(']');
  if (open == std::string_view::npos) return std::string(text::prefix_chars(line, kMaxChars));

  std::string_view piece = line.substr(open + 1);
  if (const std::size_t close = piece.find(']'); close != std::string_view::npos) piece = piece.substr(0, close);

  std::vector<std::string_view> words;
  std::size_t word_start = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < piece.size();) {
    const text::Decoded d = text::decode(piece, i);
    if (text::is_white_space(d.cp)) {
      if (in_word) words.push_back(piece.substr(word_start, i - word_start));
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      word_start = i;
    }
    i += d.length;
  }
  if (in_word) words.push_back(piece.substr(word_start));

  auto is_level = [](std::string_view word) {
    const std::string upper = text::to_upper(word);
    return std::find(LOG_LEVEL_WORDS.begin(), LOG_LEVEL_WORDS.end(), upper) != LOG_LEVEL_WORDS.end();
  };
  std::size_t first = 0;
  while (first < words.size() && is_level(words[first])) ++first;
  if (first == words.size()) return std::string(text::prefix_chars(line, kMaxChars));

  std::string joined;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (i > first) joined.push_back(' ');
    joined.append(words[i]);
  }
  return std::string(text::prefix_chars(joined, kMaxChars));
}

}  // namespace morvane
