// Field discovery beside reading alone: the JSON reader for a JSON document,
// line splitting for a log. Discovery reads the same way and then walks
// every value or tokenizes every first line, so the ratio of the two
// throughputs is its cost over reading. For a log, the plain word split of
// the lines is a second baseline, the floor for any pass that must look at
// every word, and tokenizing them alone a third.
#include <benchmark/benchmark.h>

#include <string>

#include "data_util.h"
#include "discover/discover.h"
#include "input/entry_parser.h"
#include "json/reader.h"
#include "json/value.h"
#include "morvane/morvane.h"
#include "ratio_util.h"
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

void BM_WordSplit(benchmark::State& state) {
  const std::string& text = log_text();
  const std::vector<Entry> entries = EntryParser(ParseMode::Line).parse(text);
  std::vector<std::string_view> words;
  for (auto _ : state) benchmark::DoNotOptimize(split_first_lines(entries, words));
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

BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_DiscoverJson)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_LineSplit)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_WordSplit)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_TokenizeLines)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_DiscoverLines)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);

}  // namespace
}  // namespace morvane::bench

int main(int argc, char** argv) {
  using namespace morvane::bench;
  initialize_in_random_turns(argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_time_ratio(reporter, "discover_json_vs_read", "BM_DiscoverJson", "BM_JsonRead");
  print_time_ratio(reporter, "discover_lines_vs_word_split", "BM_DiscoverLines", "BM_WordSplit");
  benchmark::Shutdown();
  return 0;
}
