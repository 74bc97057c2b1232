// Path selection and where over the JSON values of a large document, beside
// a baseline that visits every node of the same values once. Run at several
// sizes: bytes per second that stay level show time linear in the values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "data_util.h"
#include "json/reader.h"
#include "json/value.h"
#include "pipeline/apply.h"
#include "pipeline/parser.h"

namespace {

using morvane::json::Value;

// One parsed document per size. bytes is its text length, used for bytes per second, and values
// are the top-level elements the pipelines run over.
struct Data {
  std::size_t bytes = 0;
  std::vector<Value> values;  // the elements of the document's array
};

const Data& data_of(std::size_t mib) {
  // The cache keeps each size alive for the whole run, so benchmarks sharing an argument read the
  // document only once. The returned reference stays valid because std::map never moves its nodes
  // on insert.
  static std::map<std::size_t, Data> cache;
  auto it = cache.find(mib);
  if (it != cache.end()) return it->second;
  const std::string text = morvane::bench::json_document(mib * morvane::bench::MiB);
  auto parsed = morvane::json::parse(text);
  if (!parsed.ok()) {
    std::fprintf(stderr, "benchmark document does not parse: %s\n", parsed.error().c_str());
    std::exit(2);
  }
  Data d;
  d.bytes = text.size();
  // take_elements moves the elements out of the parsed array, and the text is dropped when the
  // function returns.
  d.values = std::move(parsed).value().take_elements();
  return cache.emplace(mib, std::move(d)).first->second;
}

// Counts a value plus, recursively, every array element and object member value. A scalar counts
// as 1, and [1,[2]] counts as 1 + 1 + (1 + 1) = 4.
std::size_t count_nodes(const Value& v) {
  std::size_t n = 1;
  if (const auto a = v.as_array()) {
    for (const auto& e : *a) n += count_nodes(e);
  } else if (const auto o = v.as_object()) {
    for (const auto& m : *o) n += count_nodes(m.value);
  }
  return n;
}

void BM_VisitEveryNode(benchmark::State& state) {
  const Data& d = data_of(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::size_t n = 0;
    for (const auto& v : d.values) n += count_nodes(v);
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
}

void run_pipeline(benchmark::State& state, const char* pipeline) {
  const Data& d = data_of(static_cast<std::size_t>(state.range(0)));
  // The pipeline text is parsed once, outside the loop, so only its application is timed. A text
  // that fails to parse skips the benchmark with the parser's message.
  auto stages = morvane::pipeline::parse_pipeline(pipeline);
  if (!stages.ok()) {
    state.SkipWithError(stages.error().message);
    return;
  }
  std::size_t kept = 0;
  for (auto _ : state) {
    // Building the input from the cached values happens with timing paused, so the figure covers
    // only apply_pipeline.
    state.PauseTiming();
    morvane::pipeline::PipelineInput input{morvane::pipeline::PipelineInput::JsonValues{d.values}};
    state.ResumeTiming();
    auto applied = morvane::pipeline::apply_pipeline(stages.value(), std::move(input));
    // std::get requires the output to still hold JSON values and would throw otherwise. kept ends
    // up as the count from the last iteration.
    kept = std::get<morvane::pipeline::PipelineInput::JsonValues>(applied.value().input.data).values.size();
    state.PauseTiming();
    applied = morvane::Error{};  // released outside the timing
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes));
  state.counters["kept"] = static_cast<double>(kept);
}

void BM_PathSelect(benchmark::State& state) { run_pipeline(state, ".statuses[].user"); }
void BM_WhereText(benchmark::State& state) { run_pipeline(state, ".statuses[] | where(.user.lang == \"en\")"); }
void BM_WhereNumber(benchmark::State& state) {
  run_pipeline(state, ".performances[] | where(.start != 1378922400000) | .seatCategories[]");
}
void BM_WhereTopLevel(benchmark::State& state) { run_pipeline(state, "where(.search_metadata.count == 100)"); }

}  // namespace

// Each Arg is a document size in MiB, which data_of reads through state.range(0).
BENCHMARK(BM_VisitEveryNode)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathSelect)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhereText)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhereNumber)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhereTopLevel)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
