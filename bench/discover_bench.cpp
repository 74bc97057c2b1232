// Field discovery beside reading alone: the JSON reader for a JSON document,
// line splitting for a log. Discovery reads the same way and then walks
// every value or tokenizes every first line, so the ratio of the two
// throughputs is its cost over reading. For a log, tokenizing the lines
// alone is a second baseline: it bounds what line discovery can reach.
#include <benchmark/benchmark.h>

#include <string>

#include "data_util.h"
#include "discover/discover.h"
#include "input/entry_parser.h"
#include "json/reader.h"
#include "json/value.h"
#include "morvane/morvane.h"
#include "tokenize_util.h"
#include "words/tokenizer.h"

namespace morvane::bench {
namespace {

const std::string& json_text() {
  static const std::string text = json_document(50 * MiB);
  return text;
}

const std::string& log_text() {
  static const std::string text = logs_text(100 * MiB);
  return text;
}

void BM_JsonRead(benchmark::State& state) {
  const std::string& text = json_text();
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_DiscoverJson(benchmark::State& state) {
  const std::string& text = json_text();
  const InputFormat format{InputFormat::Json{}};
  for (auto _ : state) benchmark::DoNotOptimize(discover(text, format));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_LineSplit(benchmark::State& state) {
  const std::string& text = log_text();
  for (auto _ : state) benchmark::DoNotOptimize(EntryParser(ParseMode::Line).parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_DiscoverLines(benchmark::State& state) {
  const std::string& text = log_text();
  const InputFormat format{InputFormat::Line{}};
  for (auto _ : state) benchmark::DoNotOptimize(discover(text, format));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_TokenizeLines(benchmark::State& state) {
  const std::string& text = log_text();
  const std::vector<Entry> entries = EntryParser(ParseMode::Line).parse(text);
  std::vector<Token> tokens;
  for (auto _ : state) benchmark::DoNotOptimize(tokenize_first_lines(entries, tokens));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DiscoverJson)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LineSplit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TokenizeLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DiscoverLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace morvane::bench

BENCHMARK_MAIN();
