// JSON reading beside RapidJSON's DOM parse of the same text, and compact
// writing, in bytes per second. Each document's runs sit side by side so
// that the ratio compares runs made under the same conditions.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "data_util.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

namespace {

void read_ours(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    auto result = morvane::json::parse(*text);
    if (!result.ok()) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

void read_rapidjson(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text->data(), text->size());
    if (d.HasParseError()) state.SkipWithError("RapidJSON could not read the document");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

// Both readers in turn on every iteration, so that a busy machine slows them
// alike; "speed_vs_rapidjson" is our throughput over RapidJSON's, from the
// fastest run of each.
void read_ratio(benchmark::State& state, const std::string* text) {
  using Clock = std::chrono::steady_clock;
  double best_ours = 1e300;
  double best_rapidjson = 1e300;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      auto result = morvane::json::parse(*text);
      benchmark::DoNotOptimize(result);
    }
    const auto t1 = Clock::now();
    {
      rapidjson::Document d;
      d.Parse(text->data(), text->size());
      benchmark::DoNotOptimize(d);
    }
    const auto t2 = Clock::now();
    best_ours = std::min(best_ours, std::chrono::duration<double>(t1 - t0).count());
    best_rapidjson = std::min(best_rapidjson, std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["speed_vs_rapidjson"] = best_rapidjson / best_ours;
}

// Throughput counted in bytes written.
void write_compact(benchmark::State& state, const std::string* text) {
  const auto value = morvane::json::parse(*text).value();
  std::size_t written = 0;
  for (auto _ : state) {
    std::string out = morvane::json::to_compact(value);
    written += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
}

}  // namespace

int main(int argc, char** argv) {
  static const std::pair<const char*, std::string> documents[] = {
      {"twitter.json", morvane::bench::read_data_file("json/twitter.json")},
      {"citm_catalog.json", morvane::bench::read_data_file("json/citm_catalog.json")},
      {"50MiB", morvane::bench::json_document(50 * morvane::bench::MiB)},
  };
  for (const auto& [name, text] : documents) {
    const std::string suffix = std::string("/") + name;
    benchmark::RegisterBenchmark(("read/ours" + suffix).c_str(), read_ours, &text)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("read/rapidjson" + suffix).c_str(), read_rapidjson, &text)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("read/ratio" + suffix).c_str(), read_ratio, &text)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("write_compact/ours" + suffix).c_str(), write_compact, &text)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
