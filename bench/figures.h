// The ratios this benchmark exists for, each computed from medians measured
// in the same run and printed with its target.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "median_collector.h"

namespace ostrel::bench {

struct Figure {
  std::string label;
  std::string formula;           // the benchmarks it is computed from
  std::optional<double> value;   // nullopt when a benchmark behind it failed
  std::string missing;           // why there is no value
  std::optional<double> target;  // value <= target meets it; none: shown for reading the others
};

struct FigurePlan {
  std::vector<contracts::Engine> engines;
  std::vector<int32_t> balanceRows;     // ascending; the first and last give the growth figure
  std::vector<int32_t> yearCounts;      // the first is the small account set, the last the big one
  std::vector<int32_t> saveYearCounts;  // as yearCounts, for the save with nothing changed
  int32_t layoutYears = 1;              // the stored years of the layout change's own pair (1: not run)
  bool startup = true;
};

std::vector<Figure> ComputeFigures(const MedianCollector& medians, const FigurePlan& plan);
// Prints the figures and the command that measured them; answers how many
// figures missed their targets or could not be computed.
int PrintFigures(std::ostream& out, const std::vector<Figure>& figures, const std::string& command);

}  // namespace ostrel::bench
