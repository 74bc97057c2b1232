#include "analyses/edit_distance.h"

#include <algorithm>
#include <limits>
#include <vector>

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
constexpr std::size_t kSlots = 128;               // open-addressing slots per block, at most 64 used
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

std::uint64_t edit_distance(std::string_view a, std::string_view b) {
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  return bounded_levenshtein(text::code_points(a), text::code_points(b), std::numeric_limits<std::size_t>::max());
}

}  // namespace morvane
