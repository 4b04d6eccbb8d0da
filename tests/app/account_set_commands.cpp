#include "account_set_commands.h"

namespace ostrel::testing {

std::unique_ptr<TestAccountSet> ConsistentAccountSet(contracts::Engine engine) {
  auto set = TestAccountSet::Create(engine);
  set->AddCalendarYear(2009);
  set->AddCalendarYear(2010);
  set->SetProfile("GL", "Closed", "0");
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "1");
  set->SetProfile("GL", "PeriodCount", "12");
  set->SetProfile("GL", "PeriodDates", "010102010301040105010601070108010901100111011201");
  return set;
}

LauncherRun RunOn(const TestAccountSet& set, const std::string& command, const std::vector<std::string>& args) {
  TempFile connect(set.ConnectString() + "\n", ".conn");
  std::vector<std::string> all = {command, "--connect", "@" + connect.Path()};
  all.insert(all.end(), args.begin(), args.end());
  return RunLauncher(all);
}

}  // namespace ostrel::testing
