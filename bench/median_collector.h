// A console reporter that also keeps, for every benchmark, the median of its
// repetitions (real or manual time in seconds, and its counters), so that the
// run can print ratios of figures it measured itself.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::bench {

class MedianCollector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  // The median time per iteration, in seconds, of the benchmark registered
  // under `name`; nullopt when it did not run or failed.
  std::optional<double> Seconds(const std::string& name) const;
  std::optional<double> Counter(const std::string& name, const std::string& counter) const;
  // Why the benchmark has no figure ("not run" when it did not run at all).
  std::string Failure(const std::string& name) const;

 private:
  struct Result {
    double seconds = 0;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Result> m_medians;
  std::map<std::string, std::string> m_failures;
};

}  // namespace ostrel::bench
