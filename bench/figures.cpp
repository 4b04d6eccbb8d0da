#include "figures.h"

#include <cstdio>

#include "open_dialog_bench.h"
#include "save_pro_bench.h"
#include "save_years_bench.h"
#include "startup_bench.h"

namespace ostrel::bench {

namespace {

using contracts::Engine;

struct Quantity {
  std::string name;                    // the benchmark
  std::optional<std::string> counter;  // a counter of it instead of its time
};

// Counters come back in their own unit, which cancels out as long as both sides of a ratio use the
// same counter.
std::optional<double> ValueOf(const MedianCollector& medians, const Quantity& q) {
  return q.counter ? medians.Counter(q.name, *q.counter) : medians.Seconds(q.name);
}

std::string Describe(const Quantity& q) {
  return q.counter ? q.name + "[" + *q.counter + "]" : q.name;
}

// numerator / denominator / divisor.
Figure Ratio(const MedianCollector& medians, std::string label, const Quantity& numerator, const Quantity& denominator,
             std::optional<double> target, double divisor = 1) {
  Figure figure;
  figure.label = std::move(label);
  figure.formula = Describe(numerator) + " / " + Describe(denominator);
  // The divisor is printed without its fraction: 1000000 rows over 10000 shows as 100.
  if (divisor != 1) figure.formula = "(" + figure.formula + ") / " + std::to_string(static_cast<int64_t>(divisor));
  figure.target = target;
  const auto top = ValueOf(medians, numerator);
  const auto bottom = ValueOf(medians, denominator);
  // A zero or negative denominator also leaves the figure without a value, so the division below
  // cannot hit zero.
  if (!top || !bottom || *bottom <= 0) {
    // When both medians are absent, the numerator's reason is the one reported.
    figure.missing = !top ? numerator.name + ": " + medians.Failure(numerator.name)
                          : denominator.name + ": " + medians.Failure(denominator.name);
  } else {
    // Medians of 120 s and 1 s with a divisor of 100 give 1.2, that is 20% above linear growth.
    figure.value = *top / *bottom / divisor;
  }
  return figure;
}

// Used for year counts as well as row counts.
std::string Rows(int32_t rows) {
  return std::to_string(rows);
}

}  // namespace

std::vector<Figure> ComputeFigures(const MedianCollector& medians, const FigurePlan& plan) {
  std::vector<Figure> figures;
  for (Engine engine : plan.engines) {
    const std::string name = EngineName(engine);
    if (plan.balanceRows.empty()) break;
    const int32_t small = plan.balanceRows.front();
    const int32_t big = plan.balanceRows.back();
    figures.push_back(Ratio(medians, "SavePro / direct rebuild, " + name + ", " + Rows(big) + " ICBal rows",
                            {SaveProSuite::SaveName(engine, big), {}}, {SaveProSuite::DirectName(engine, big), {}},
                            1.10));
    const double growth = static_cast<double>(big) / small;
    figures.push_back(
        Ratio(medians, "SavePro growth " + Rows(small) + " -> " + Rows(big) + " rows over linear, " + name,
              {SaveProSuite::SaveName(engine, big), {}}, {SaveProSuite::SaveName(engine, small), {}}, 1.2, growth));
    // For reading the two above: the engine's own growth, and the overhead at the smaller sizes.
    figures.push_back(Ratio(medians,
                            "direct rebuild growth " + Rows(small) + " -> " + Rows(big) + " rows over linear, " + name,
                            {SaveProSuite::DirectName(engine, big), {}}, {SaveProSuite::DirectName(engine, small), {}},
                            std::nullopt, growth));
    figures.push_back(Ratio(
        medians, "save with the period count unchanged, " + Rows(big) + " / " + Rows(small) + " ICBal rows, " + name,
        {SaveProSuite::UnchangedName(engine, big), {}}, {SaveProSuite::UnchangedName(engine, small), {}}, 1.2));
    // Against the statements a save needs, sent directly (RawSave, RawUnchanged).
    figures.push_back(Ratio(
        medians, "SavePro with a layout change / its raw statements, " + name + ", " + Rows(small) + " ICBal rows",
        {SaveProSuite::SaveName(engine, small), {}}, {SaveProSuite::RawName(engine, small, true), {}},
        engine == Engine::SQLite ? std::optional<double>(1.10) : std::nullopt));
    if (engine == Engine::SQLite && plan.layoutYears > 1) {
      const int32_t years = plan.layoutYears;
      figures.push_back(Ratio(medians,
                              "SavePro with a layout change / its raw statements, " + name + ", " + Rows(small) +
                                  " ICBal rows, " + Rows(years) + " stored years",
                              {SaveProSuite::YearsName(engine, small, years, false), {}},
                              {SaveProSuite::YearsName(engine, small, years, true), {}}, 1.2));
    }
    figures.push_back(
        Ratio(medians,
              "save with the period count unchanged / its raw statements, " + name + ", " + Rows(small) + " ICBal rows",
              {SaveProSuite::UnchangedName(engine, small), {}}, {SaveProSuite::RawName(engine, small, false), {}},
              engine == Engine::PostgreSQL ? std::optional<double>(2.0) : std::nullopt));
    for (int32_t rows : plan.balanceRows) {
      if (rows == big) continue;
      figures.push_back(Ratio(medians, "SavePro / direct rebuild, " + name + ", " + Rows(rows) + " ICBal rows",
                              {SaveProSuite::SaveName(engine, rows), {}}, {SaveProSuite::DirectName(engine, rows), {}},
                              std::nullopt));
    }
  }
  for (Engine engine : plan.engines) {
    const std::string name = EngineName(engine);
    if (plan.yearCounts.size() < 2) break;
    const int32_t small = plan.yearCounts.front();
    const int32_t big = plan.yearCounts.back();
    figures.push_back(Ratio(medians, "open dialog time, " + Rows(big) + " / " + Rows(small) + " stored years, " + name,
                            {OpenDialogSuite::OpenName(engine, big), {}},
                            {OpenDialogSuite::OpenName(engine, small), {}}, 1.5));
    figures.push_back(Ratio(medians,
                            "open dialog peak RSS, " + Rows(big) + " / " + Rows(small) + " stored years, " + name,
                            {OpenDialogSuite::PeakName(engine, big), "maxrss_kb"},
                            {OpenDialogSuite::PeakName(engine, small), "maxrss_kb"}, 1.1));
  }
  for (Engine engine : plan.engines) {
    const std::string name = EngineName(engine);
    if (plan.saveYearCounts.size() < 2) break;
    const int32_t small = plan.saveYearCounts.front();
    const int32_t big = plan.saveYearCounts.back();
    figures.push_back(
        Ratio(medians, "save with nothing changed, time, " + Rows(big) + " / " + Rows(small) + " stored years, " + name,
              {SaveYearsSuite::SaveName(engine, big), {}}, {SaveYearsSuite::SaveName(engine, small), {}}, 2.0));
    figures.push_back(Ratio(
        medians, "save with nothing changed, peak RSS, " + Rows(big) + " / " + Rows(small) + " stored years, " + name,
        {SaveYearsSuite::PeakName(engine, big), "maxrss_kb"}, {SaveYearsSuite::PeakName(engine, small), "maxrss_kb"},
        1.1));
  }
  if (plan.startup) {
    figures.push_back(Ratio(medians, "start-up to dialog shown, ostrel open --screenshot / bare Qt dialog",
                            {StartupSuite::kLauncherName, {}}, {StartupSuite::kBareName, {}}, 1.25));
    figures.push_back(Ratio(medians, "start-up to the first frame vs the same-form dialog, offscreen",
                            {StartupSuite::kLauncherFrameName, {}}, {StartupSuite::kSameFormFrameName, {}}, 1.00));
    figures.push_back(Ratio(medians, "loading the libraries only, ostrel --version / bare_qt_dialog --load-only",
                            {StartupSuite::kLauncherLoadName, {}}, {StartupSuite::kBareLoadName, {}}, std::nullopt));
    figures.push_back(Ratio(medians,
                            "start-up, ostrel open --screenshot / bare Qt dialog with a Chinese caption and a text box",
                            {StartupSuite::kLauncherName, {}}, {StartupSuite::kBareTextName, {}}, std::nullopt));
    figures.push_back(Ratio(medians, "headless open (no Qt) / windowed open --screenshot, ostrel",
                            {StartupSuite::kLauncherHeadlessName, {}}, {StartupSuite::kLauncherName, {}},
                            std::nullopt));
  }
  return figures;
}

int PrintFigures(std::ostream& out, const std::vector<Figure>& figures, const std::string& command) {
  int missed = 0;
  out << "\nRatios of medians measured in this run\ncommand: " << command << "\n\n";
  for (const Figure& figure : figures) {
    // Only numbers and fixed words are formatted into this buffer. Labels and formulas vary in
    // length and go straight to the stream.
    char line[96];
    if (figure.value) {
      // A figure without a target counts as met, and a value equal to its target meets it.
      const bool met = !figure.target || *figure.value <= *figure.target;
      if (!figure.target) {
        std::snprintf(line, sizeof line, "%7.3f  (no target)", *figure.value);
      } else if (met) {
        std::snprintf(line, sizeof line, "%7.3f  target <= %.2f  met", *figure.value, *figure.target);
      } else {
        // The percentage is relative to the target: 1.5 against 1.2 is missed by 25%.
        std::snprintf(line, sizeof line, "%7.3f  target <= %.2f  MISSED by %.0f%%", *figure.value, *figure.target,
                      (*figure.value / *figure.target - 1) * 100);
      }
      missed += met ? 0 : 1;
      out << line << "  " << figure.label << "\n         = " << figure.formula << "\n";
    } else {
      // A benchmark that failed must not pass for a target met.
      missed += figure.target ? 1 : 0;
      out << "    n/a  " << figure.label << "\n         not measured: " << figure.missing << "\n";
    }
  }
  return missed;
}

}  // namespace ostrel::bench
