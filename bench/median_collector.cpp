/*
 * Passes runs on to the console and keeps the aggregate named "median" for later lookup by
 * benchmark name. Google Benchmark makes that aggregate only for repeated benchmarks, so one run
 * once has no median here. An error outranks a median, whichever is reported first.
 */
#include "median_collector.h"

namespace ostrel::bench {

namespace {

double SecondsPer(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond:
      return 1e-9;
    case benchmark::kMicrosecond:
      return 1e-6;
    case benchmark::kMillisecond:
      return 1e-3;
    case benchmark::kSecond:
      return 1;
  }
  return 1;
}

}  // namespace

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // The bare function name leaves out suffixes such as the repetition count, so lookups can use
    // the registered name.
    const std::string& name = run.run_name.function_name;
    if (run.error_occurred) {
      m_failures[name] = run.error_message;
      // Drops a median stored by an earlier report; the check below keeps a later one out.
      m_medians.erase(name);
      continue;
    }
    if (m_failures.count(name) != 0) continue;
    if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
    Result result;
    // The adjusted time is in the run's own unit: 50 in milliseconds becomes 0.05 s.
    result.seconds = run.GetAdjustedRealTime() * SecondsPer(run.time_unit);
    for (const auto& [counter, value] : run.counters) result.counters[counter] = value.value;
    m_medians[name] = std::move(result);
  }
}

std::optional<double> MedianCollector::Seconds(const std::string& name) const {
  const auto found = m_medians.find(name);
  if (found == m_medians.end()) return std::nullopt;
  return found->second.seconds;
}

std::optional<double> MedianCollector::Counter(const std::string& name, const std::string& counter) const {
  const auto found = m_medians.find(name);
  if (found == m_medians.end()) return std::nullopt;
  const auto value = found->second.counters.find(counter);
  if (value == found->second.counters.end()) return std::nullopt;
  return value->second;
}

std::string MedianCollector::Failure(const std::string& name) const {
  const auto found = m_failures.find(name);
  return found != m_failures.end() ? found->second : "not run";
}

}  // namespace ostrel::bench
