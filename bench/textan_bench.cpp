// Text analyses beside plain baselines measured in the same run:
//   similar(0.3) on 5,000 log lines against the plain full-table leader pass;
//   the distance kernel against RapidFuzz's Levenshtein.distance on the same
//   pairs (timed by bench/levenshtein_peer.py);
//   n-gram outliers on 100 MiB of logs against a plain word-split loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analyses/edit_distance.h"
#include "analyses/edit_distance_clusters.h"
#include "analyses/ngram_outliers.h"
#include "base/text.h"
#include "data_util.h"
#include "input/entry_parser.h"
#include "testing/full_table_distance.h"

namespace morvane {
namespace {

constexpr std::size_t kSample = 5000;
// The first kQueries sample lines are each measured against all kSample lines: 200 × 5,000 =
// 1,000,000 distance pairs.
constexpr std::size_t kQueries = 200;

// Wall time in seconds on the steady clock, which a change to the system clock cannot move.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The lines of a text as the line parser cuts them: at "\n", without a "\r"
// before it.
std::vector<std::string_view> lines_of(const std::string& text) {
  std::vector<std::string_view> lines;
  for (std::size_t s = 0; s < text.size();) {
    // find gives npos when no newline follows, and min turns that into the text's end; s = e + 1
    // then ends the loop. "a\r\n\nb" gives "a", "", "b", and a final "\n" adds no empty line.
    const std::size_t e = std::min(text.find('\n', s), text.size());
    std::string_view l(text.data() + s, e - s);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    s = e + 1;
  }
  return lines;
}

// kSample lines spread evenly over the 16 logs (the Python peer draws the
// same), as one text.
const std::string& sample_text() {
  static const std::string text = [] {
    const std::string logs = bench::logs_text(0);
    const std::vector<std::string_view> lines = lines_of(logs);
    std::string t;
    for (std::size_t j = 0; j < kSample; ++j) {
      t.append(lines[j * lines.size() / kSample]);
      t.push_back('\n');
    }
    return t;
  }();
  return text;
}

// One line parser shared by the sample, the clusterer and the n-gram detector, so all of them cut
// entries the same way.
const EntryParser kLines{ParseMode::Line};

const std::vector<Entry>& sample_entries() {
  static const std::vector<Entry> entries = kLines.parse(sample_text());
  return entries;
}

// ---- Plain baselines ----------------------------------------------------------

std::vector<std::vector<std::uint64_t>> plain_leader_pass(const std::vector<Entry>& entries, double threshold) {
  // Greedy leader pass: each entry not yet taken leads a cluster and takes every later free entry
  // within the threshold, so members stay in ascending index order.
  std::vector<std::vector<std::uint64_t>> clusters;
  std::vector<bool> taken(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (taken[k]) continue;
    taken[k] = true;
    const std::string leader = entries[k].content();
    std::vector<std::uint64_t> members{k};
    for (std::size_t l = k + 1; l < entries.size(); ++l) {
      if (taken[l]) continue;
      const std::string content = entries[l].content();
      const double d = static_cast<double>(testing::full_table_distance(leader, content));
      const double m = static_cast<double>(std::max(leader.size(), content.size()));
      // The distance is divided by the longer content's size, and two empty contents count as 0.
      // "abcd" beside "abxd" gives 1 / 4 = 0.25 ≤ 0.3, so it joins.
      if ((m == 0 ? 0.0 : d / m) <= threshold) {
        taken[l] = true;
        members.push_back(l);
      }
    }
    clusters.push_back(std::move(members));
  }
  // A stable sort puts larger clusters first and keeps leader order among clusters of equal size;
  // "identical" compares against this exact order.
  std::stable_sort(clusters.begin(), clusters.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return clusters;
}

std::size_t plain_word_split(const std::vector<Entry>& entries) {
  std::size_t words = 0;
  std::vector<std::string> pieces;
  for (const Entry& e : entries) {
    const std::string content = e.content();
    pieces.clear();
    std::string word;
    for (std::size_t i = 0; i < content.size();) {
      // Decodes a whole code point each time, so a multibyte character is never split. A separator
      // is white space or an ASCII character in NGRAM_DELIMITERS.
      const text::Decoded d = text::decode(content, i);
      const bool separator = text::is_white_space(d.cp) ||
                             (d.cp < 128 && NGRAM_DELIMITERS.find(static_cast<char>(d.cp)) != std::string_view::npos);
      if (separator) {
        if (!word.empty()) pieces.push_back(std::move(word));
        word.clear();
      } else {
        word.append(content, i, d.length);
      }
      i += d.length;
    }
    // Flushes the last word when no separator ends the content.
    if (!word.empty()) pieces.push_back(std::move(word));
    words += pieces.size();
  }
  return words;
}

// ---- Benchmarks ---------------------------------------------------------------

void BM_SimilarBesidePlainLeaderPass(benchmark::State& state) {
  const std::vector<Entry>& entries = sample_entries();
  std::vector<std::vector<std::uint64_t>> ours;
  double ours_s = 0;
  // Only the last iteration's time is kept in ours_s.
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    EditDistanceClusterer clusterer;
    clusterer.threshold = 0.3;
    clusterer.process(sample_text(), kLines);
    ours_s = seconds_since(start);
    ours.assign(clusterer.clusters.size(), {});
    // Rebuilds the clusterer's result as member lists in ascending entry order, the same form the
    // plain pass gives, so the two can be compared with ==.
    for (std::size_t p = 0; p < entries.size(); ++p) ours[clusterer.cluster_of(p)].push_back(p);
  }
  const auto start = std::chrono::steady_clock::now();
  // The plain pass runs once, after the timed loop, and is timed by hand.
  const auto plain = plain_leader_pass(entries, 0.3);
  const double plain_s = seconds_since(start);
  state.counters["clusters"] = static_cast<double>(plain.size());
  state.counters["identical"] = plain == ours ? 1 : 0;
  state.counters["plain_s"] = plain_s;
  state.counters["ours_s"] = ours_s;
  state.counters["speedup"] = plain_s / ours_s;
}
BENCHMARK(BM_SimilarBesidePlainLeaderPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KernelBesideRapidFuzz(benchmark::State& state) {
  const std::vector<Entry>& entries = sample_entries();
  std::vector<std::u32string> points;
  // Code points are decoded once, outside the timed loop.
  for (const Entry& e : entries) points.push_back(text::code_points(e.content()));
  const double pairs = static_cast<double>(kQueries * points.size());
  std::uint64_t total = 0;
  double ours_ns = 0;
  for (auto _ : state) {
    total = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t q = 0; q < kQueries; ++q) {
      // SIZE_MAX as the bound gives the full distance. The summed total lets the result be checked
      // against the peer's own sum.
      for (const std::u32string& p : points) total += bounded_levenshtein(points[q], p, SIZE_MAX);
    }
    // 0.5 s over 1,000,000 pairs gives 500 ns per pair.
    ours_ns = seconds_since(start) * 1e9 / pairs;
    benchmark::DoNotOptimize(total);
  }
  state.counters["ours_ns_per_pair"] = ours_ns;

  // The peer runs in Python; its figure is read back from the script.
  const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "levenshtein_peer.py";
  const std::string command = "python3 '" + script.string() + "' '" + MORVANE_DATA_DIR + "/logs' " +
                              std::to_string(kSample) + " " + std::to_string(kQueries) + " 2>&1";
  double row_ns = 0, loop_ns = 0;
  unsigned long long peer_total = 0;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    // Anything other than three parsed numbers zeroes both peer figures, which the check below
    // reports as a skipped run.
    if (std::fscanf(pipe, "%lf %lf %llu", &row_ns, &loop_ns, &peer_total) != 3) row_ns = loop_ns = 0;
    pclose(pipe);
  }
  if (row_ns == 0) {
    state.SkipWithError("RapidFuzz peer did not run (python3 with rapidfuzz needed)");
    return;
  }
  state.counters["same_distances"] = peer_total == total ? 1 : 0;
  state.counters["rapidfuzz_extract_ns"] = row_ns;
  state.counters["rapidfuzz_loop_ns"] = loop_ns;
  state.counters["ours_over_extract"] = ours_ns / row_ns;
  state.counters["ours_over_loop"] = ours_ns / loop_ns;
}
BENCHMARK(BM_KernelBesideRapidFuzz)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NgramOutliersBesideWordSplit(benchmark::State& state) {
  // Both the 100 MiB text and its parsed entries are built on first use and kept for every later
  // run.
  static const std::string text = bench::logs_text(100 * bench::MiB);
  static const std::vector<Entry> entries = kLines.parse(text);
  double ours_s = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    NgramOutlierDetector detector(2, 0.0);
    detector.process(text, kLines);
    benchmark::DoNotOptimize(detector.threshold);
    ours_s = seconds_since(start);
  }
  const auto start = std::chrono::steady_clock::now();
  // The word split runs once, after the timed loop, over the entries parsed ahead of time.
  benchmark::DoNotOptimize(plain_word_split(entries));
  const double split_s = seconds_since(start);
  const double mib = static_cast<double>(text.size()) / bench::MiB;
  state.counters["ours_MiB_per_s"] = mib / ours_s;
  state.counters["word_split_MiB_per_s"] = mib / split_s;
  // split time over detector time: a 2 s split against an 8 s detector gives 0.25.
  state.counters["throughput_ratio"] = split_s / ours_s;
}
BENCHMARK(BM_NgramOutliersBesideWordSplit)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace morvane

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
