// The line road over 100 MiB of logs: tokenizing, template extraction, and
// the whole process(text, "line") call to the JSON report, beside a plain
// loop that only splits the same text into whitespace-separated words.
//
// Prints each throughput as a ratio to the word split, and the heap that a
// whole template extraction takes beyond the input text.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "analyses/templates.h"
#include "data_util.h"
#include "input/entry_parser.h"
#include "morvane/morvane.h"
#include "ratio_util.h"
#include "report/build.h"
#include "tokenize_util.h"
#include "words/tokenizer.h"

// Heap accounting for the memory figure: live and peak bytes, counted only
// while the figure is taken, so the timed runs pay one branch per
// allocation. (GCC takes the replaced operators, inlined, for a malloc
// paired with delete.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
bool heap_counting = false;
std::size_t heap_live = 0;
std::size_t heap_peak = 0;

void count_free(void* p) {
  if (heap_counting && p != nullptr) heap_live -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n);
  if (p == nullptr) throw std::bad_alloc();
  if (heap_counting) {
    heap_live += malloc_usable_size(p);
    heap_peak = std::max(heap_peak, heap_live);
  }
  return p;
}
void operator delete(void* p) noexcept { count_free(p); }
void operator delete(void* p, std::size_t) noexcept { count_free(p); }

namespace morvane::bench {
namespace {

const std::string& input() {
  static const std::string text = logs_text(100 * MiB);
  return text;
}

std::vector<Entry> line_entries(std::string_view text) { return EntryParser(ParseMode::Line).parse(text); }

void BM_WordSplitBaseline(benchmark::State& state) {
  const std::string& text = input();
  const std::vector<Entry> entries = line_entries(text);
  std::vector<std::string_view> words;
  for (auto _ : state) benchmark::DoNotOptimize(split_first_lines(entries, words));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_TokenizeClassify(benchmark::State& state) {
  const std::string& text = input();
  const std::vector<Entry> entries = line_entries(text);
  std::vector<Token> tokens;
  for (auto _ : state) benchmark::DoNotOptimize(tokenize_first_lines(entries, tokens));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_TemplateExtraction(benchmark::State& state) {
  const std::string& text = input();
  for (auto _ : state) {
    TemplateExtractor extractor;
    extractor.process(text, EntryParser(ParseMode::Line));
    AnalysisOutput out = OutputBuilder{}.build_from_templates(std::move(extractor));
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ProcessLine(benchmark::State& state) {
  const std::string& text = input();
  ProcessOptions options;
  options.input_format = InputFormat{InputFormat::Line{}};
  for (auto _ : state) benchmark::DoNotOptimize(process(text, options, "json"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_WordSplitBaseline)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_TokenizeClassify)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_TemplateExtraction)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_ProcessLine)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);

// Peak heap bytes of one whole extraction (groups, document)
// beyond the input text. Everything it allocates is freed within it.
void report_memory() {
  const std::string& text = input();
  heap_live = heap_peak = 0;
  heap_counting = true;
  std::size_t entries = 0;
  {
    TemplateExtractor extractor;
    extractor.process(text, EntryParser(ParseMode::Line));
    entries = extractor.entry_count();
    AnalysisOutput out = OutputBuilder{}.build_from_templates(std::move(extractor));
    benchmark::DoNotOptimize(out);
  }
  heap_counting = false;
  const double extra = static_cast<double>(heap_peak) / static_cast<double>(text.size());
  std::printf("input: %zu bytes, %zu entries\n", text.size(), entries);
  std::printf("template extraction peak heap beyond the input: %.2fx the input size (%.2fx with the input)\n", extra,
              extra + 1.0);
}

}  // namespace
}  // namespace morvane::bench

int main(int argc, char** argv) {
  using namespace morvane::bench;
  initialize_in_random_turns(argc, argv);
  report_memory();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_time_ratio(reporter, "tokenize_vs_word_split", "BM_TokenizeClassify", "BM_WordSplitBaseline");
  print_time_ratio(reporter, "templates_vs_word_split", "BM_TemplateExtraction", "BM_WordSplitBaseline");
  print_time_ratio(reporter, "process_line_vs_word_split", "BM_ProcessLine", "BM_WordSplitBaseline");
  benchmark::Shutdown();
  return 0;
}
