// Repeated-subtree finding and schema clustering over the shared JSON
// documents and over a generated document of 200,000 objects with 5,000
// distinct shapes, beside the plain first-fit algorithm on a 10,000-object
// slice of the generated document (checked to give identical results).
//
// Prints each figure as a ratio: the fast analyses against plain first fit
// on the slice, and the throughput on the large documents against reading
// the same text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analyses/schema_clustering.h"
#include "analyses/subtrees.h"
#include "data_util.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "ratio_util.h"
#include "testing/shapes_oracle.h"

namespace morvane::bench {
namespace {

// The fast analyses and the plain oracle both receive these same two values, so check_identical
// compares them under identical settings.
constexpr double kThreshold = 0.8;
constexpr std::size_t kDepth = 1;

// Keeps the text beside its parsed root: BM_Parse reads the text, the analyses read the root, and
// all of them count throughput against the text's size.
struct Document {
  std::string text;
  json::Value root;
};

// Status 2 marks data that cannot be read, which keeps it apart from status 1, used when fast and
// plain disagree.
json::Value parse_or_die(const std::string& text) {
  Result<json::Value> value = json::parse(text);
  if (!value) {
    std::fprintf(stderr, "benchmark document does not parse: %s\n", value.error().c_str());
    std::exit(2);
  }
  return std::move(value).value();
}

const Document& shared_document() {
  // The static lambda builds the document once, on first use, so the 50 MiB parse stays outside
  // every timed loop.
  static const Document document = [] {
    Document d;
    d.text = json_document(50 * MiB);
    d.root = parse_or_die(d.text);
    return d;
  }();
  return document;
}

const Document& generated_document() {
  static const Document document = [] {
    Document d;
    json::Array elements;
    for (json::Value& value : oracle::generated_objects(200000, 5000, 42)) elements.push_back(std::move(value));
    d.root = json::Value(std::move(elements));
    // The generated root is serialized so that BM_Parse and the throughput figures have a text for
    // it, as they do for the shared document.
    d.text = json::to_compact(d.root);
    return d;
  }();
  return document;
}

const std::vector<json::Value>& slice() {
  static const std::vector<json::Value> values = [] {
    // The slice holds the first 10,000 generated objects. as_array is dereferenced without a check
    // because the root was just built as an array.
    const std::span<const json::Value> all = *generated_document().root.as_array();
    return std::vector<json::Value>(all.begin(), all.begin() + 10000);
  }();
  return values;
}

const json::Value& slice_root() {
  // The slice is wrapped in an array because SubtreeFinder takes one root, while SchemaClusterer
  // takes the values directly.
  static const json::Value root{json::Array(slice())};
  return root;
}

// Counts objects by collecting them from the root under the path "$". It feeds only the summary
// line.
std::size_t object_count(const json::Value& root) {
  PathObjects objects;
  collect_objects(root, "$", objects);
  return objects.size();
}

// ---- Checks: fast and plain agree on the slice --------------------------------

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fast and plain first fit differ: %s\n", what);
    std::exit(1);
  }
}

// Runs before any benchmark. It compares subtree singletons, then patterns field by field, then
// schema clusters, and exits with status 1 at the first mismatch, so no speedup is printed for
// results that differ.
void check_identical() {
  SubtreeFinder finder;
  finder.threshold = kThreshold;
  finder.process(slice_root());
  const oracle::PlainSubtrees plain = oracle::plain_subtrees(slice_root(), kThreshold);
  require(oracle::singletons_of(finder) == plain.singletons, "subtree singletons");
  require(finder.patterns.size() == plain.patterns.size(), "subtree pattern count");
  // Patterns are compared by index, so the fast and plain versions must also produce them in the
  // same order.
  for (std::size_t i = 0; i < plain.patterns.size(); ++i) {
    require(finder.patterns[i].count == plain.patterns[i].count &&
                finder.patterns[i].paths == plain.patterns[i].paths &&
                finder.patterns[i].sample_values == plain.patterns[i].sample_values &&
                finder.patterns[i].signature.description() == plain.patterns[i].signature.description(),
            "subtree pattern");
  }

  SchemaClusterer clusterer;
  clusterer.threshold = kThreshold;
  clusterer.depth = kDepth;
  clusterer.process(slice());
  const std::vector<oracle::PlainCluster> clusters = oracle::plain_schema_clusters(slice(), kThreshold, kDepth);
  require(oracle::clusters_of(clusterer) == clusters, "schema clusters");
  // The printed subtree group count is the number of patterns plus the number of singletons.
  std::printf("slice: %zu values, %zu objects, %zu subtree groups, %zu schema clusters; fast == plain\n",
              slice().size(), object_count(slice_root()), finder.patterns.size() + finder.singletons.size(),
              clusters.size());
}

// ---- Benchmarks ----------------------------------------------------------------

void BM_Parse(benchmark::State& state, const Document* (*document)()) {
  // document is a function, so a large document is built only when a benchmark that uses it runs,
  // not at registration.
  const Document& d = *document();
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(d.text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.text.size()));
}

void BM_Subtree(benchmark::State& state, const Document* (*document)()) {
  const Document& d = *document();
  for (auto _ : state) {
    SubtreeFinder finder;
    finder.threshold = kThreshold;
    finder.process(d.root);
    benchmark::DoNotOptimize(finder.patterns.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.text.size()));
}

void BM_Schemas(benchmark::State& state, const Document* (*document)()) {
  const Document& d = *document();
  // Both documents have an array at the root, so as_array is dereferenced without a check.
  const std::span<const json::Value> values = *d.root.as_array();
  for (auto _ : state) {
    SchemaClusterer clusterer;
    clusterer.threshold = kThreshold;
    clusterer.depth = kDepth;
    clusterer.process(values);
    // clusters_of runs inside the timed loop, so the fast figure includes building the same
    // cluster form that the plain oracle returns.
    benchmark::DoNotOptimize(oracle::clusters_of(clusterer));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.text.size()));
}

void BM_SliceSubtreeFast(benchmark::State& state) {
  for (auto _ : state) {
    SubtreeFinder finder;
    finder.threshold = kThreshold;
    finder.process(slice_root());
    benchmark::DoNotOptimize(finder.patterns.data());
  }
}

void BM_SliceSubtreePlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(oracle::plain_subtrees(slice_root(), kThreshold));
}

void BM_SliceSchemasFast(benchmark::State& state) {
  for (auto _ : state) {
    SchemaClusterer clusterer;
    clusterer.threshold = kThreshold;
    clusterer.depth = kDepth;
    clusterer.process(slice());
    benchmark::DoNotOptimize(oracle::clusters_of(clusterer));
  }
}

void BM_SliceSchemasPlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(oracle::plain_schema_clusters(slice(), kThreshold, kDepth));
}

// Both documents are passed to BENCHMARK_CAPTURE as function pointers, so building them waits
// until a run needs them.
const Document* shared() { return &shared_document(); }
const Document* generated() { return &generated_document(); }

BENCHMARK_CAPTURE(BM_Parse, shared, shared)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Subtree, shared, shared)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Schemas, shared, shared)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, generated, generated)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Subtree, generated, generated)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Schemas, generated, generated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceSubtreeFast)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
// Iterations(1) fixes one iteration per repetition, so the slow plain algorithm runs five times,
// and RatioReporter keeps the min of those five.
BENCHMARK(BM_SliceSubtreePlain)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(fastest_of_five);
BENCHMARK(BM_SliceSchemasFast)->Unit(benchmark::kMillisecond)->Apply(fastest_of_five);
BENCHMARK(BM_SliceSchemasPlain)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(fastest_of_five);

// The time of `numerator` over that of `denominator`.
void print_share(const RatioReporter& reporter, const char* label, const std::string& numerator,
                 const std::string& denominator) {
  const auto n = reporter.seconds(numerator), d = reporter.seconds(denominator);
  // Example: a subtree time of 3.0 s over a parse time of 1.5 s prints 2.00x. Unlike
  // print_time_ratio, a higher value here means slower compared with parsing.
  if (n && d && *d > 0) std::printf("%-58s %8.2fx\n", label, *n / *d);
}

}  // namespace
}  // namespace morvane::bench

int main(int argc, char** argv) {
  using namespace morvane::bench;
  initialize_in_random_turns(argc, argv);
  // The check runs before the benchmarks, so a mismatch stops the program before any figure is
  // printed.
  check_identical();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  print_share(reporter, "subtree, 50 MiB document: time / parse time", "BM_Subtree/shared", "BM_Parse/shared");
  print_share(reporter, "schemas, 50 MiB document: time / parse time", "BM_Schemas/shared", "BM_Parse/shared");
  print_share(reporter, "subtree, 200k generated objects: time / parse time", "BM_Subtree/generated",
              "BM_Parse/generated");
  print_share(reporter, "schemas, 200k generated objects: time / parse time", "BM_Schemas/generated",
              "BM_Parse/generated");
  // The speedup is plain time over fast time, so 20 s plain against 0.5 s fast prints 40.000.
  print_time_ratio(reporter, "subtree_first_fit_speedup", "BM_SliceSubtreeFast", "BM_SliceSubtreePlain");
  print_time_ratio(reporter, "schemas_first_fit_speedup", "BM_SliceSchemasFast", "BM_SliceSchemasPlain");
  benchmark::Shutdown();
  return 0;
}
