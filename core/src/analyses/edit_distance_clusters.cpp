#include "analyses/edit_distance_clusters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "analyses/edit_distance.h"
#include "base/hash.h"
#include "base/text.h"

namespace morvane {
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

void EditDistanceClusterer::process(std::string_view text, const EntryParser& parser) {
  // Below 0 (or NaN) not even two empty texts join: no comparison can succeed.
  const bool can_join = threshold >= 0.0;

  // The distinct contents, the number of entries of each and the position
  // of its first.
  std::unordered_map<std::string_view, std::uint32_t, hash::TextHash> text_ids;
  std::vector<std::uint64_t> entries_of;
  std::vector<std::uint64_t> first_of;
  std::uint64_t position = 0;
  parser.for_each_entry(text, [&](Entry&& entry) {
    const std::optional<std::string_view> in_input = entry.content_in_input();
    const std::string_view content = in_input ? *in_input : std::string_view(joined_.emplace_back(entry.content()));
    auto id = static_cast<std::uint32_t>(texts_.size());
    bool added = true;
    if (can_join) {
      const auto [it, fresh] = text_ids.try_emplace(content, id);
      id = it->second;
      added = fresh;
    }
    if (added) {
      if (texts_.size() == std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("edit-distance clustering takes at most 2^32 - 1 distinct entries");
      }
      texts_.push_back(content);
      entries_of.push_back(0);
      first_of.push_back(position);
    } else if (!in_input) {
      joined_.pop_back();
    }
    ++entries_of[id];
    text_of_entry_.push_back(id);
    ++position;
  });
  text_ids = {};
  const std::size_t n = texts_.size();
  cluster_of_text_.assign(n, 0);
  if (n == 0) return;

  std::vector<std::uint32_t> order;  // leaders, in the order their clusters were made
  if (!can_join) {
    order.resize(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<std::uint32_t>(k);
    for (std::size_t k = 0; k < n; ++k) {
      cluster_of_text_[k] = static_cast<std::uint32_t>(k);
      clusters.push_back({first_of[k], entries_of[k]});
    }
  } else {
    // Each content is decoded once; every comparison reads the code points.
    // A text has at most as many characters as bytes.
    std::size_t bytes = 0;
    for (const std::string_view t : texts_) bytes += t.size();
    std::u32string points;
    points.reserve(bytes);
    std::vector<std::size_t> start(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      start[i] = points.size();
      const std::string_view s = texts_[i];
      for (std::size_t b = 0; b < s.size();) {
        const text::Decoded d = text::decode(s, b);
        points.push_back(d.cp);
        b += d.length;
      }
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
      const std::size_t bk = texts_[k].size();
      const std::size_t bl = texts_[l].size();
      const std::size_t m = std::max(bk, bl);
      if (m == 0) return 0.0 <= threshold;
      if (bk == 0 || bl == 0) return 1.0 <= threshold;  // d is the other's byte length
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

    // The contents no cluster has taken, last first, so that the next
    // leader is at the back; each leader's pass keeps the ones that do not
    // join it, in their order.
    std::vector<std::uint32_t> free(n);
    for (std::size_t i = 0; i < n; ++i) free[i] = static_cast<std::uint32_t>(n - 1 - i);
    while (!free.empty()) {
      const std::uint32_t k = free.back();
      free.pop_back();
      const auto c = static_cast<std::uint32_t>(clusters.size());
      Cluster cluster{first_of[k], entries_of[k]};
      cluster_of_text_[k] = c;
      std::size_t kept = 0;
      for (const std::uint32_t l : free) {
        if (joins(k, l)) {
          cluster_of_text_[l] = c;
          cluster.count += entries_of[l];
        } else {
          free[kept++] = l;
        }
      }
      free.resize(kept);
      order.push_back(k);
      clusters.push_back(cluster);
    }
  }

  // Largest first, stable; then every content learns its cluster's place.
  std::vector<std::uint32_t> by_size(clusters.size());
  for (std::size_t i = 0; i < by_size.size(); ++i) by_size[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(by_size.begin(), by_size.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return clusters[x].count > clusters[y].count; });
  std::vector<std::uint32_t> place(by_size.size());
  std::vector<Cluster> sorted(by_size.size());
  leader_text_.resize(by_size.size());
  for (std::size_t i = 0; i < by_size.size(); ++i) {
    place[by_size[i]] = static_cast<std::uint32_t>(i);
    sorted[i] = clusters[by_size[i]];
    leader_text_[i] = order[by_size[i]];
  }
  clusters = std::move(sorted);
  for (std::uint32_t& c : cluster_of_text_) c = place[c];
}

}  // namespace morvane
