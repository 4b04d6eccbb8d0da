// One benchmark repetition of the opening probe (ostrel_open_probe): the probe
// runs as a child once per iteration and reports its own figure, which is the
// iteration's manual time, and its peak memory, the counter maxrss_kb. The
// child's start and the libraries' loading are not part of the figure.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace ostrel::bench {

// Runs `argv` once per iteration and reads the seconds of `secondsKey` from
// its output; a child that fails or reports nothing ends the benchmark with
// an error naming `argv[0]`.
void RunProbe(benchmark::State& state, const std::vector<std::string>& argv, const std::string& secondsKey);

}  // namespace ostrel::bench
