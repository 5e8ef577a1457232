// SPDX-License-Identifier: Apache-2.0
// A console reporter that also keeps the median real time of every
// benchmark run with repetitions and, at the end, prints the ratios asked
// for: each a benchmark's median over a baseline's median from the same run
// of the same program, so that the figures do not depend on how fast or
// busy the machine is.
#ifndef AUTHZ_BENCH_RATIO_REPORTER_H_
#define AUTHZ_BENCH_RATIO_REPORTER_H_

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace Bench {

struct Ratio {
  std::string measured;  // benchmark names, as the console shows them
  std::string baseline;
  std::string note;  // what the ratio stands for
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[run.run_name.str()] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) {
        medians_.emplace(run.run_name.str(), run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratios of medians, same run (%u hardware threads)\n",
                std::thread::hardware_concurrency());
    for (const Ratio& ratio : ratios_) {
      const auto measured = medians_.find(ratio.measured);
      const auto baseline = medians_.find(ratio.baseline);
      if (measured == medians_.end() || baseline == medians_.end() || baseline->second <= 0) {
        continue;  // filtered out of this run
      }
      std::printf("  %-58s %6.2f  (%s / %s)\n", ratio.note.c_str(),
                  measured->second / baseline->second, ratio.measured.c_str(),
                  ratio.baseline.c_str());
    }
    std::fflush(stdout);
  }

 private:
  std::vector<Ratio> ratios_;
  std::map<std::string, double> medians_;
};

// The main of a benchmark program that reports `ratios`.
inline int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(ratios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace Bench
#endif  // AUTHZ_BENCH_RATIO_REPORTER_H_
