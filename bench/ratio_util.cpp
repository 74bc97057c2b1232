/*
 * Helpers shared by the benchmark programs. fastest_of_five runs each benchmark five times and
 * adds a min aggregate. initialize_in_random_turns starts the library with runs interleaved at
 * random. RatioReporter works with fastest_of_five by keeping only single runs or the min rows, so
 * that main can print RATIO lines once every run has ended.
 */
#include "ratio_util.h"

#include <algorithm>
#include <cstdio>

namespace morvane::bench {

void fastest_of_five(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void initialize_in_random_turns(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static std::vector<char*> args;
  args.assign(argv, argv + argc);
  // Inserting at index 1 keeps argv[0] in first place as the program name.
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& r : runs) {
    if (r.skipped) continue;
    // A benchmark without repetitions yields its one iteration run. With repetitions only the min
    // aggregate passes, so mean and median rows are ignored.
    const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
    if (!single && r.aggregate_name != "min") continue;
    const std::string& name = r.run_name.function_name;
    // Adjusted real time is per iteration and in the run's time unit. Dividing by the unit's
    // multiplier gives seconds, so 250 ms with multiplier 1000 gives 0.25.
    const double s = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    const auto it = seconds_.find(name);
    // A name seen again keeps the smaller time, while counters_ simply takes the latest row's
    // counters.
    seconds_[name] = it == seconds_.end() ? s : std::min(it->second, s);
    counters_[name] = r.counters;
  }
}

std::optional<double> RatioReporter::seconds(const std::string& name) const {
  const auto it = seconds_.find(name);
  if (it == seconds_.end()) return std::nullopt;
  return it->second;
}

std::optional<double> RatioReporter::counter(const std::string& name, const std::string& counter) const {
  const auto it = counters_.find(name);
  if (it == counters_.end()) return std::nullopt;
  const auto c = it->second.find(counter);
  if (c == it->second.end()) return std::nullopt;
  return c->second.value;
}

void print_ratio(const std::string& name, double value) { std::printf("RATIO %s %.3f\n", name.c_str(), value); }

void print_time_ratio(const RatioReporter& reporter, const std::string& name, const std::string& measured,
                      const std::string& baseline) {
  const auto m = reporter.seconds(measured), b = reporter.seconds(baseline);
  // The ratio is baseline over measured: a baseline of 0.4 s and a measured time of 0.1 s print
  // 4.000.
  if (m && b && *m > 0) print_ratio(name, *b / *m);
}

}  // namespace morvane::bench
