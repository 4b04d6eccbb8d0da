#include "probe_run.h"

#include <cstdlib>

#include "child_process.h"

namespace ostrel::bench {

void RunProbe(benchmark::State& state, const std::vector<std::string>& argv, const std::string& secondsKey) {
  for (auto _ : state) {
    const ChildResult child = RunChild(argv);
    const std::string seconds = OutputValue(child.output, secondsKey);
    const std::string maxrss = OutputValue(child.output, "maxrss_kb");
    if (child.exitCode != 0 || seconds.empty() || maxrss.empty()) {
      state.SkipWithError((argv.front() + " failed").c_str());
      break;
    }
    state.SetIterationTime(std::strtod(seconds.c_str(), nullptr));
    state.counters["maxrss_kb"] = std::strtod(maxrss.c_str(), nullptr);
  }
}

}  // namespace ostrel::bench
