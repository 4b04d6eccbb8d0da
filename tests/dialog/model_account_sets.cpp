#include "model_account_sets.h"

#include <map>
#include <utility>
#include <vector>

#include "contracts/dialect.h"
#include "periods/period_strings.h"
#include "platform/date.h"

namespace ostrel::testing {

namespace {

using platform::Date;

struct Year {
  int year = 0;
  std::vector<Date> starts;
  Date last;  // the end of the last period
};

// Null, or on SQLite sometimes a text that is no date (PostgreSQL's date
// column holds no such text).
std::string BadValue(const TestAccountSet& set, Random& random, std::string& description) {
  const bool text = set.GetEngine() == contracts::Engine::SQLite && random.Chance(50);
  description += text ? "no date" : "Null";
  return text ? "'no date'" : "NULL";
}

void SpoilOneRow(TestAccountSet& set, Random& random, const std::vector<Year>& years, std::string& description) {
  const int kind = random.Below(100);
  if (kind < 12) {
    const Year& bad = years[static_cast<std::size_t>(random.Below(static_cast<int>(years.size())))];
    const int period = 1 + random.Below(12);
    description += ", start of " + std::to_string(bad.year) + "/" + std::to_string(period) + " ";
    set.Open()->Execute("UPDATE t_PeriodDate SET FStartDate = " + BadValue(set, random, description) +
                            " WHERE FYear = ? AND FPeriod = ?",
                        {bad.year, period});
  } else if (kind < 24) {
    // Where the year meets its neighbours: its first start or its last end.
    const Year& bad = years[static_cast<std::size_t>(random.Below(static_cast<int>(years.size())))];
    const bool first = random.Chance(50);
    const int period = first ? 1 : static_cast<int>(bad.starts.size());
    description += std::string(first ? ", first start of " : ", last end of ") + std::to_string(bad.year) + "/" +
                   std::to_string(period) + " ";
    set.Open()->Execute(std::string("UPDATE t_PeriodDate SET ") + (first ? "FStartDate" : "FEndDate") + " = " +
                            BadValue(set, random, description) + " WHERE FYear = ? AND FPeriod = ?",
                        {bad.year, period});
  } else if (kind < 36) {
    std::vector<std::size_t> adjacent;
    for (std::size_t i = 0; i + 1 < years.size(); ++i) {
      if (years[i + 1].year == years[i].year + 1) adjacent.push_back(i);
    }
    if (adjacent.empty()) return;
    const std::size_t i = adjacent[static_cast<std::size_t>(random.Below(static_cast<int>(adjacent.size())))];
    const Year& earlier = years[i];
    const Year& later = years[i + 1];
    if (random.Chance(50)) {
      // The later year begins inside the earlier one's last days.
      const Date start = earlier.last.AddDays(-random.Below(4));
      description += ", " + std::to_string(later.year) + " starts on " + platform::DateToText(start);
      set.Open()->Execute("UPDATE t_PeriodDate SET FStartDate = ? WHERE FYear = ? AND FPeriod = 1",
                          {start, later.year});
    } else {
      // The earlier year ends inside the later one's first days.
      const Date end = later.starts.front().AddDays(random.Below(6));
      description += ", " + std::to_string(earlier.year) + " ends on " + platform::DateToText(end);
      set.Open()->Execute("UPDATE t_PeriodDate SET FEndDate = ? WHERE FYear = ? AND FPeriod = ?",
                          {end, earlier.year, static_cast<int>(earlier.starts.size())});
    }
  }
}

}  // namespace

ModelAccountSet MakeModelAccountSet(TestAccountSet& set, Random& random) {
  ModelAccountSet made;
  std::string& description = made.description;
  const bool shifted = random.Chance(30);
  const int firstMonth = shifted ? 1 + random.Below(12) : 1;
  const int firstDay = shifted ? 1 + random.Below(28) : 1;
  if (shifted) description += " from " + std::to_string(firstMonth) + "/" + std::to_string(firstDay) + ":";
  const int count = 1 + random.Below(4);
  int number = 2008 + random.Below(4);
  std::vector<Year> years;
  bool anyThirteen = false;
  for (int i = 0; i < count; ++i) {
    if (i > 0) number += random.Chance(15) ? 2 : 1;
    const int layout = random.Below(3);
    const int day = layout == 2 ? 2 + random.Below(27) : firstDay;
    Year year{number, {}, {}};
    const Date close = Date::FromYmd(number + 1, firstMonth, firstDay);  // the next year's first day
    year.starts.push_back(Date::FromYmd(number, firstMonth, firstDay));
    for (int m = 1; m < 12; ++m) year.starts.push_back(Date::FromYmd(number, firstMonth + m, day));
    if (layout == 1) year.starts.push_back(close.AddDays(-1));
    anyThirteen = anyThirteen || layout == 1;
    year.last = close.AddDays(-1);
    std::vector<contracts::Statement> rows;
    for (std::size_t p = 0; p < year.starts.size(); ++p) {
      const Date end = p + 1 < year.starts.size() ? year.starts[p + 1].AddDays(-1) : year.last;
      rows.push_back({"INSERT INTO t_PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
                      {number, static_cast<int>(p) + 1, year.starts[p], end}});
    }
    set.Open()->ExecuteBatch(rows);
    description += " " + std::to_string(number) +
                   (layout == 0   ? ":12"
                    : layout == 1 ? ":13"
                                  : ":day" + std::to_string(day));
    years.push_back(std::move(year));
  }
  const Year& start = years[static_cast<std::size_t>(random.Chance(70) ? 0 : random.Below(count))];
  const int periods = static_cast<int>(start.starts.size());
  made.closed = random.Chance(20);
  const std::vector<std::pair<const char*, std::string>> entries = {
      {"Closed", made.closed ? "1" : "0"},
      {"StartYear", std::to_string(start.year)},
      {"StartPeriod", std::to_string(1 + random.Below(periods))},
      {"PeriodCount", std::to_string(periods)},
      {"PeriodDates", periods::MonthDayList(start.starts)},
  };
  std::vector<contracts::Statement> profile;
  for (const auto& [key, value] : entries) {
    profile.push_back(
        {"INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('GL', ?, ?, 0)", {key, value}});
  }
  set.Open()->ExecuteBatch(profile);
  const int multiplier = random.Chance(80) ? (anyThirteen ? 13 : 12) : periods;
  if (multiplier == 13) {
    auto connection = set.Open();
    connection->ExecuteBatch(connection->GetDialect().RebuildBalanceCheck(*connection, 13));
  }
  description += ", start " + std::to_string(start.year) + (made.closed ? ", closed" : ", open") + ", FCheck x" +
                 std::to_string(multiplier);
  SpoilOneRow(set, random, years, description);
  return made;
}

}  // namespace ostrel::testing
