// Markdown rendering of the largest documents the other benchmarks make,
// beside writing the same document as JSON in the same run. Both walk the
// document once into one growing buffer, so their ratio should stay near 1
// whatever the document's size.
#include <benchmark/benchmark.h>

#include <string>

#include "api/driver.h"
#include "data_util.h"
#include "report/document_json.h"
#include "report/markdown.h"

namespace morvane::bench {
namespace {

AnalysisOutput document(std::string_view input, InputFormat format, std::optional<std::string> pipeline) {
  ProcessOptions options;
  options.input_format = std::move(format);
  options.pipeline = std::move(pipeline);
  options.ngram_size = 2;
  options.depth = 1;
  auto doc = process_to_output(input, options, std::nullopt);
  if (!doc.ok()) {
    std::fprintf(stderr, "benchmark document failed: %s\n", doc.error().c_str());
    std::exit(2);
  }
  return std::move(doc).value();
}

// Templates over 100 MiB of logs; subtrees over the 50 MiB JSON document.
const AnalysisOutput& logs_document() {
  static const std::string text = logs_text(100 * MiB);
  static const AnalysisOutput doc = document(text, InputFormat{InputFormat::Line{}}, std::nullopt);
  return doc;
}

const AnalysisOutput& json_document_output() {
  static const std::string text = json_document(50 * MiB);
  static const AnalysisOutput doc = document(text, InputFormat{InputFormat::Json{}}, std::nullopt);
  return doc;
}

void render(benchmark::State& state, const AnalysisOutput& doc, bool markdown) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = markdown ? MarkdownFormatter::format(doc) : to_json(doc);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
  state.counters["output_bytes"] = static_cast<double>(bytes);
}

void BM_LogsJsonBaseline(benchmark::State& state) { render(state, logs_document(), false); }
void BM_LogsMarkdown(benchmark::State& state) { render(state, logs_document(), true); }
void BM_JsonDocJsonBaseline(benchmark::State& state) { render(state, json_document_output(), false); }
void BM_JsonDocMarkdown(benchmark::State& state) { render(state, json_document_output(), true); }

BENCHMARK(BM_LogsJsonBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogsMarkdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDocJsonBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonDocMarkdown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane::bench

BENCHMARK_MAIN();
