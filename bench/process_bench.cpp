// The whole road of one call on line input: parse, template extraction,
// build and JSON rendering, on 100 MB of the shared logs. The baseline is a
// plain scan for line ends over the same text, to show the cost per byte.
// bench/python_bench.py runs the same call through the Python module and
// sets it beside BM_Process.
#include <benchmark/benchmark.h>

#include <cstring>

#include "api/driver.h"
#include "data_util.h"
#include "morvane/morvane.h"

namespace {

const std::string& text() {
  static const std::string t = morvane::bench::logs_text(100 * morvane::bench::MiB);
  return t;
}

morvane::ProcessOptions line_options() {
  morvane::ProcessOptions options;
  options.input_format = morvane::InputFormat{morvane::InputFormat::Line{}};
  options.ngram_size = 2;
  options.depth = 1;
  return options;
}

void BM_Baseline_CountLines(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    const char* p = t.data();
    const char* const end = p + t.size();
    std::size_t lines = 0;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
      ++lines;
      ++p;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}

void BM_ProcessToOutput(benchmark::State& state) {
  const auto options = line_options();
  for (auto _ : state) {
    auto output = morvane::process_to_output(text(), options, std::nullopt);
    benchmark::DoNotOptimize(output);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

void BM_Process(benchmark::State& state) {
  const auto options = line_options();
  for (auto _ : state) {
    auto rendered = morvane::process(text(), options, "json");
    benchmark::DoNotOptimize(rendered);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}

// A two-line input: the fixed cost of one call, which python_bench.py sets
// beside the same call through the module.
void BM_ProcessSmall(benchmark::State& state) {
  const auto options = line_options();
  for (auto _ : state) {
    auto rendered = morvane::process("connect from 10.0.0.1\ndisk full\n", options, "json");
    benchmark::DoNotOptimize(rendered);
  }
}

BENCHMARK(BM_Baseline_CountLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessToOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Process)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessSmall);

}  // namespace

BENCHMARK_MAIN();
