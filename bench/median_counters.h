// SPDX-License-Identifier: Apache-2.0
// A console reporter that keeps the counters of each benchmark's median run
// (or of its only run, without --benchmark_repetitions), for programs that
// print their ratios from those counters after the runs.
#ifndef AUTHZ_BENCH_MEDIAN_COUNTERS_H_
#define AUTHZ_BENCH_MEDIAN_COUNTERS_H_

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace Bench {

class MedianCountersReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      Kept& kept = kept_[run.run_name.str()];
      if (run.run_type == Run::RT_Aggregate || !kept.median) {
        kept.median = run.run_type == Run::RT_Aggregate;
        kept.counters.clear();
        for (const auto& counter : run.counters) {
          kept.counters[counter.first] = counter.second.value;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 protected:
  // A counter of the kept run of benchmark `name`; 0 when there is none.
  double Counter(const std::string& name, const std::string& counter) const {
    const auto run = kept_.find(name);
    if (run == kept_.end()) return 0;
    const auto value = run->second.counters.find(counter);
    return value == run->second.counters.end() ? 0 : value->second;
  }

  // What the kept runs are, for the heading of the ratios.
  const char* Kind() const {
    return kept_.empty() || !kept_.begin()->second.median ? "single runs" : "medians";
  }

 private:
  struct Kept {
    bool median = false;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Kept> kept_;
};

}  // namespace Bench
#endif  // AUTHZ_BENCH_MEDIAN_COUNTERS_H_
