// JSON reading and writing beside RapidJSON on the same documents: reading
// (RapidJSON's DOM parse, and as a further figure the same with its full
// precision flag, which like ours reads each float correctly rounded) on
// twitter.json, citm_catalog.json and the 50 MiB document; compact writing of the 50 MiB document (RapidJSON's Writer);
// and indented writing of the templates report of 100 MiB of logs (RapidJSON's PrettyWriter, on the document read from
// our text).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "api/driver.h"
#include "data_util.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "ratio_util.h"
#include "report/document_json.h"

namespace {

using morvane::bench::MiB;

void read_ours(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    auto result = morvane::json::parse(*text);
    // A failed read marks the run as skipped with the reader's message, so RatioReporter leaves
    // its figures out.
    if (!result.ok()) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

void read_rapidjson(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    // A fresh Document each iteration times building the DOM along with the parse, as read_ours
    // builds a new value each time.
    rapidjson::Document d;
    d.Parse(text->data(), text->size());
    if (d.HasParseError()) state.SkipWithError("RapidJSON could not read the document");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

// Ours and RapidJSON's in turn on every iteration, so that a busy machine
// slows them alike; "speed_vs_rapidjson" is our throughput over RapidJSON's,
// from the fastest run of each.
template <class Ours, class Theirs>
void in_turn(benchmark::State& state, Ours ours, Theirs theirs) {
  using Clock = std::chrono::steady_clock;
  // Each best starts far above any real time, so the first iteration's timing always replaces it.
  double best_ours = 1e300;
  double best_rapidjson = 1e300;
  for (auto _ : state) {
    // The two calls are timed back to back within one iteration, and the library's own time covers
    // the pair, so only the counter sets them apart.
    const auto t0 = Clock::now();
    ours();
    const auto t1 = Clock::now();
    theirs();
    const auto t2 = Clock::now();
    best_ours = std::min(best_ours, std::chrono::duration<double>(t1 - t0).count());
    best_rapidjson = std::min(best_rapidjson, std::chrono::duration<double>(t2 - t1).count());
  }
  // Example: fastest times of 0.20 s for ours and 0.30 s for RapidJSON give 0.30 / 0.20 = 1.5, and
  // any value above 1 means ours was faster.
  state.counters["speed_vs_rapidjson"] = best_rapidjson / best_ours;
}

// kParseFlags picks RapidJSON's parse mode, so one body serves both the default and the
// full-precision ratio benchmarks.
template <unsigned kParseFlags>
void read_ratio(benchmark::State& state, const std::string* text) {
  in_turn(
      state,
      [text] {
        auto result = morvane::json::parse(*text);
        benchmark::DoNotOptimize(result);
      },
      [text] {
        rapidjson::Document d;
        d.Parse<kParseFlags>(text->data(), text->size());
        benchmark::DoNotOptimize(d);
      });
}

// Reads a text into a RapidJSON DOM outside any timed loop, for the writers to serialize. A text
// RapidJSON rejects ends the program with status 2, since no comparison could then run.
rapidjson::Document rapidjson_document(const std::string& text) {
  rapidjson::Document d;
  d.Parse(text.data(), text.size());
  if (d.HasParseError()) {
    std::fprintf(stderr, "RapidJSON could not read the benchmark document\n");
    std::exit(2);
  }
  return d;
}

// Throughput counted in bytes written.
void write_compact(benchmark::State& state, const std::string* text) {
  // The value is read once before the loop, so only to_compact is timed.
  const auto value = morvane::json::parse(*text).value();
  std::size_t written = 0;
  for (auto _ : state) {
    std::string out = morvane::json::to_compact(value);
    // written adds up the real output sizes, so throughput counts bytes produced, which can differ
    // from the input size when the input holds whitespace.
    written += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
}

void write_compact_ratio(benchmark::State& state, const std::string* text) {
  // Each side reads the same text with its own reader and then serializes its own in-memory form
  // of the same content.
  const auto value = morvane::json::parse(*text).value();
  const rapidjson::Document d = rapidjson_document(*text);
  in_turn(
      state,
      [&value] {
        std::string out = morvane::json::to_compact(value);
        benchmark::DoNotOptimize(out);
      },
      [&d] {
        // Each RapidJSON run builds a new buffer, as to_compact builds a new string, so both sides
        // pay for growing their output.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        d.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
      });
}

// The report that process(text, "line") renders for 100 MiB of logs.
const morvane::AnalysisOutput& templates_report() {
  // The report views its input, which lives as long.
  static const std::string text = morvane::bench::logs_text(100 * MiB);
  // The lambda runs once, on the first call, and every benchmark and iteration then reuses the
  // report built from the static text.
  static const morvane::AnalysisOutput report = [] {
    morvane::ProcessOptions options;
    options.input_format = morvane::InputFormat{morvane::InputFormat::Line{}};
    return morvane::process_to_output(text, options, std::nullopt).value();
  }();
  return report;
}

void write_indented_ratio(benchmark::State& state) {
  const morvane::AnalysisOutput& report = templates_report();
  // RapidJSON's side starts from our own JSON rendering of the report read back into its DOM, so
  // both writers emit the same content, indented two spaces on its side.
  const rapidjson::Document d = rapidjson_document(morvane::to_json(report));
  in_turn(
      state,
      [&report] {
        std::string out = morvane::to_json(report);
        benchmark::DoNotOptimize(out);
      },
      [&d] {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        writer.SetIndent(' ', 2);
        d.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
      });
}

}  // namespace

// Benchmarks are registered at run time because their names carry the document and their argument
// is a pointer to its text. The array is static, so those pointers stay valid while the benchmarks
// run.
int main(int argc, char** argv) {
  using namespace morvane::bench;
  static const std::pair<const char*, std::string> documents[] = {
      {"twitter.json", read_data_file("json/twitter.json")},
      {"citm_catalog.json", read_data_file("json/citm_catalog.json")},
      {"50MiB", json_document(50 * MiB)},
  };
  for (const auto& [name, text] : documents) {
    const std::string suffix = std::string("/") + name;
    benchmark::RegisterBenchmark(("read/ours" + suffix).c_str(), read_ours, &text)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("read/rapidjson" + suffix).c_str(), read_rapidjson, &text)
        ->Unit(benchmark::kMillisecond);
    // MinTime(2.0) makes the in-turn runs longer, so each fastest time is taken over more
    // iterations.
    benchmark::RegisterBenchmark(("read/ratio" + suffix).c_str(), read_ratio<rapidjson::kParseDefaultFlags>, &text)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(("read/ratio_full_precision" + suffix).c_str(),
                                 read_ratio<rapidjson::kParseFullPrecisionFlag>, &text)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(("write_compact/ours" + suffix).c_str(), write_compact, &text)
        ->Unit(benchmark::kMillisecond);
  }
  // documents[2] is the 50 MiB entry, the only one given the compact-writing ratio.
  const std::string& large = documents[2].second;
  benchmark::RegisterBenchmark("write_compact/ratio/50MiB", write_compact_ratio, &large)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  benchmark::RegisterBenchmark("write_indented/ratio/templates", write_indented_ratio)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0);
  // Initialize is called directly, not through initialize_in_random_turns, so random interleaving
  // stays off unless the command line turns it on.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [name, text] : documents) {
    // counter returns nothing for a benchmark that a filter left out, so only ratios that ran get
    // a RATIO line.
    if (const auto r = reporter.counter(std::string("read/ratio/") + name, "speed_vs_rapidjson")) {
      print_ratio(std::string("json_read_vs_rapidjson/") + name, *r);
    }
  }
  for (const auto& [name, text] : documents) {
    if (const auto r = reporter.counter(std::string("read/ratio_full_precision/") + name, "speed_vs_rapidjson")) {
      print_ratio(std::string("json_read_vs_rapidjson_full_precision/") + name, *r);
    }
  }
  if (const auto r = reporter.counter("write_compact/ratio/50MiB", "speed_vs_rapidjson")) {
    print_ratio("write_compact_vs_rapidjson", *r);
  }
  if (const auto r = reporter.counter("write_indented/ratio/templates", "speed_vs_rapidjson")) {
    print_ratio("write_indented_vs_rapidjson", *r);
  }
  benchmark::Shutdown();
  return 0;
}
