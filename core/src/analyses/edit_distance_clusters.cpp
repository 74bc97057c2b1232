#include "analyses/edit_distance_clusters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "analyses/edit_distance.h"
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
      for (std::size_t i = 0; i < entries[l].line_count(); ++i)
        cluster.line_numbers.push_back(entries[l].line_number(i));
    }
    clusters.push_back(std::move(cluster));
  }
  if (clusters.size() > 1) {
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& x, const Cluster& y) { return x.members.size() > y.members.size(); });
  }
}

}  // namespace morvane
