// JSON reading beside RapidJSON's DOM parse of the same text, and compact
// writing, in bytes per second.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

#include "data_util.h"
#include "json.h"

namespace {

using morvane::bench::MiB;

const std::string& document(int which) {
  static const std::string twitter = morvane::bench::read_data_file("json/twitter.json");
  static const std::string citm = morvane::bench::read_data_file("json/citm_catalog.json");
  static const std::string large = morvane::bench::json_document(50 * MiB);
  switch (which) {
    case 0: return twitter;
    case 1: return citm;
    default: return large;
  }
}

void set_label(benchmark::State& state) {
  static const char* names[] = {"twitter.json", "citm_catalog.json", "50 MiB document"};
  state.SetLabel(names[state.range(0)]);
}

void BM_ReadOurs(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto result = morvane::json::parse(text);
    if (!result.ok()) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  set_label(state);
}

void BM_ReadRapidJson(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError()) state.SkipWithError("RapidJSON could not read the document");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  set_label(state);
}

// Throughput counted in bytes written.
void BM_WriteCompact(benchmark::State& state) {
  const auto value = morvane::json::parse(document(static_cast<int>(state.range(0)))).value();
  std::size_t written = 0;
  for (auto _ : state) {
    std::string out = morvane::json::to_compact(value);
    written += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
  set_label(state);
}

BENCHMARK(BM_ReadOurs)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRapidJson)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCompact)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
