// The figures of the targets table. Each benchmark program prints its own as
// "RATIO <name> <value>" lines (higher is better), and bench/targets.py
// gathers the lines of a whole `make bench` run into one table.
//
// The machine is shared, so a ratio sets two measurements of the same run
// side by side, each the fastest of several runs taken in random turns: a
// busy spell only ever slows a run down, and it falls on both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvane::bench {

// For Benchmark::Apply: five runs, reported as their mean, median and
// minimum (the fastest run's time, and the slowest run's throughput).
void fastest_of_five(benchmark::internal::Benchmark* b);

// Initializes the library with the runs of all benchmarks taken in random
// turns (a flag given on the command line comes later and wins).
void initialize_in_random_turns(int argc, char** argv);

// Prints runs as the console does, and keeps each benchmark's fastest time
// per iteration and its last counters for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // By the name the benchmark was registered under ("BM_Process",
  // "read/ratio/twitter.json"); none when it did not run.
  std::optional<double> seconds(const std::string& name) const;
  std::optional<double> counter(const std::string& name, const std::string& counter) const;

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, benchmark::UserCounters> counters_;
};

void print_ratio(const std::string& name, double value);

// Prints `name` as the time of `baseline` over the time of `measured`
// (their throughputs' ratio when both take the same input), when both ran.
void print_time_ratio(const RatioReporter& reporter, const std::string& name, const std::string& measured,
                      const std::string& baseline);

}  // namespace morvane::bench
