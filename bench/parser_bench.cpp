// Splitting the 16 logs, concatenated ten times, into entries, beside a plain
// memchr loop that only finds the line ends, in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "data_util.h"
#include "input/entry_parser.h"

namespace {

const std::string& logs() {
  static const std::string text = [] {
    // logs_text(0) returns the logs exactly once, and its length sets the target. For example, 3
    // MB once gives a target of 30 MB, which the repeat loop reaches with exactly ten copies.
    const std::size_t once = morvane::bench::logs_text(0).size();
    return morvane::bench::logs_text(10 * once);
  }();
  return text;
}

void BM_MemchrLineEnds(benchmark::State& state) {
  const std::string& text = logs();
  for (auto _ : state) {
    std::size_t lines = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    // Counting the lines gives the scan a result to keep, so DoNotOptimize stops the loop from
    // being removed.
    while (const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) {
      ++lines;
      p = nl + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// BENCHMARK_CAPTURE stores one configured parser per registration, and that parser is reused on
// every iteration.
void BM_Entries(benchmark::State& state, morvane::EntryParser parser) {
  const std::string& text = logs();
  for (auto _ : state) {
    std::vector<morvane::Entry> entries = parser.parse(text);
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_MemchrLineEnds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Entries, line_mode, morvane::EntryParser(morvane::ParseMode::Line))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Entries, block_mode, morvane::EntryParser(morvane::ParseMode::Block))
    ->Unit(benchmark::kMillisecond);
// with_entry_pattern returns a result, and value() takes from it a parser whose entries start at
// lines matching four digits and a dash.
BENCHMARK_CAPTURE(BM_Entries, block_mode_pattern,
                  morvane::EntryParser(morvane::ParseMode::Block).with_entry_pattern(R"(^\d{4}-)").value())
    ->Unit(benchmark::kMillisecond);

// Prints every figure as a ratio to the memchr loop of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Only plain, unskipped iteration runs are kept, keyed by the full benchmark name, for
      // example BM_Entries/line_mode.
      if (run.run_type != Run::RT_Iteration || run.skipped) continue;
      const auto it = run.counters.find("bytes_per_second");
      // SetBytesProcessed is what puts bytes_per_second among the counters, so a run that never
      // calls it is left out.
      if (it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto base = rates_.find("BM_MemchrLineEnds");
    // Without a positive memchr rate nothing is printed, which also avoids dividing by zero.
    if (base == rates_.end() || base->second <= 0) return;
    std::printf("\nthroughput relative to the memchr loop (%zu MiB of logs):\n", logs().size() / morvane::bench::MiB);
    for (const auto& [name, rate] : rates_) {
      // Example: a parser at 4 GB/s against memchr at 8 GB/s prints 0.50x.
      if (name != base->first) std::printf("  %-36s %.2fx\n", name.c_str(), rate / base->second);
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The program exits with status 1 when flags remain that the library did not consume.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
