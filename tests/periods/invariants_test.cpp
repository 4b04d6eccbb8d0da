// The invariants checker over typed data: a consistent account set passes, and
// each way of breaking a rule is found with its rule, year and period.
#include "periods/invariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "periods/period_strings.h"
#include "support/account_set_states.h"

namespace ostrel::periods {
namespace {

using platform::Date;

// Returns a reference into the state's own rows, so that a case can break one row in place. A
// missing row throws, so a changed fixture shows up as an error and not as a case that altered
// nothing.
StoredPeriod& Period(AccountSetState& state, int32_t year, int32_t period) {
  for (auto& row : state.periods) {
    if (row.year == year && row.period == period) return row;
  }
  throw std::logic_error("no such period in the fixture");
}

TEST(InvariantsTest, ConsistentAccountSetHasNoFinding) {
  EXPECT_EQ(Describe(CheckAccountSet(testing::ConsistentState())), "");
  AccountSetState noBalanceTable = testing::ConsistentState();
  // With the flag false the empty formula is no finding. Clearing the formula alone, as a case
  // further down does, is one.
  noBalanceTable.balance = {false, ""};
  EXPECT_EQ(Describe(CheckAccountSet(noBalanceTable)), "");
  // A gap between two years is allowed.
  AccountSetState gap = testing::ConsistentState();
  // Start and end move together, so the periods within 2010 still join up; 2010 now begins on
  // 2010-01-11 instead of 2010-01-01. The dereferences rely on the fixture having no Null dates in
  // that year.
  for (auto& row : gap.periods) {
    if (row.year == 2010) {
      row.start = row.start->AddDays(10);
      row.end = row.end->AddDays(10);
    }
  }
  EXPECT_EQ(Describe(CheckAccountSet(gap)), "");
}

struct BrokenCase {
  const char* name;
  std::function<void(AccountSetState&)> breakIt;
  Rule rule;
  int32_t year;
  int32_t period;
  std::string says = {};  // a part of the first finding's wording, when given
};

std::vector<Date> StartsOf(const AccountSetState& state, int32_t year) {
  std::vector<Date> starts;
  for (const auto& row : state.periods) {
    if (row.year == year) starts.push_back(*row.start);
  }
  return starts;
}

TEST(InvariantsTest, EachBrokenRuleIsFoundWithItsYearAndPeriod) {
  const std::vector<BrokenCase> cases = {
      {"period numbers skip one", [](auto& s) { Period(s, 2010, 12).period = 14; }, Rule::YearPeriods, 2010, 14},
      {"a start is Null", [](auto& s) { Period(s, 2010, 3).start.reset(); }, Rule::YearPeriods, 2010, 3},
      {"starts do not rise", [](auto& s) { Period(s, 2009, 5).start = Date::FromYmd(2009, 4, 1); }, Rule::YearPeriods,
       2009, 5},
      {"a period ends two days before the next starts",
       [](auto& s) { Period(s, 2009, 6).end = Date::FromYmd(2009, 6, 29); }, Rule::YearPeriods, 2009, 6},
      {"a period ends before it starts", [](auto& s) { Period(s, 2010, 12).end = Date::FromYmd(2010, 11, 30); },
       Rule::YearPeriods, 2010, 12},
      {"the last period of 2009 runs into 2010", [](auto& s) { Period(s, 2009, 12).end = Date::FromYmd(2010, 1, 14); },
       Rule::AcrossYears, 2009, 12},
      {"2009 ends on the first day of 2010: one shared day is an overlap",
       [](auto& s) { Period(s, 2009, 12).end = Date::FromYmd(2010, 1, 1); }, Rule::AcrossYears, 2009, 12,
       "overlaps year 2010 period 1"},
      {"PeriodCount is not the start year's count", [](auto& s) { s.ledger.periodCount = "13"; }, Rule::LedgerEntries,
       2009, 0},
      {"PeriodDates are another year's list", [](auto& s) { s.ledger.periodDates = "0101"; }, Rule::LedgerEntries, 2009,
       0},
      {"StartPeriod is above PeriodCount", [](auto& s) { s.ledger.startPeriod = "13"; }, Rule::LedgerEntries, 2009, 0},
      {"the start year has no periods", [](auto& s) { s.ledger.startYear = "2030"; }, Rule::LedgerEntries, 2030, 0},
      {"FCheck is FYear*13+FPeriod with no period 13 stored", [](auto& s) { s.balance.formula = "fyear*13+fperiod"; },
       Rule::BalanceCheck, 0, 0, "no period 13 is stored"},
      // The rules a save keeps besides.
      {"a year of 14 periods",
       [](auto& s) {
         s.periods.push_back({2010, 13, Date::FromYmd(2011, 1, 1), Date::FromYmd(2011, 1, 1)});
         s.periods.push_back({2010, 14, Date::FromYmd(2011, 1, 2), Date::FromYmd(2011, 1, 2)});
       },
       Rule::YearPeriods, 2010, 0, "the year has 14 periods, more than 13"},
      {"a year before 100",
       [](auto& s) {
         s.periods.push_back({99, 1, Date::FromYmd(99, 1, 1), Date::FromYmd(99, 1, 31)});
       },
       Rule::YearPeriods, 99, 0, "outside 100..9999"},
      {"a year after 9999",
       [](auto& s) {
         s.periods.push_back({10000, 1, Date::FromYmd(9999, 12, 1), Date::FromYmd(9999, 12, 31)});
       },
       Rule::YearPeriods, 10000, 0, "outside 100..9999"},
      {"the last period starts on the first start's anniversary",
       [](auto& s) {
         Period(s, 2010, 11).end = Date::FromYmd(2010, 12, 31);
         Period(s, 2010, 12).start = Date::FromYmd(2011, 1, 1);
         Period(s, 2010, 12).end = Date::FromYmd(2011, 1, 31);
       },
       Rule::YearPeriods, 2010, 12, "starts on or after 2011-01-01, a year after year 2010 period 1"},
      {"PeriodByMonth 1 on a start year that is not in calendar months",
       [](auto& s) {
         Period(s, 2009, 1).start = Date::FromYmd(2009, 1, 2);
         s.ledger.periodDates = MonthDayList(StartsOf(s, 2009));
         s.ledger.periodByMonth = "1";
       },
       Rule::LedgerEntries, 2009, 0, "PeriodByMonth is 1"},
      {"a 13th period beside FYear*12+FPeriod",
       [](auto& s) {
         Period(s, 2010, 12).end = Date::FromYmd(2010, 12, 30);
         s.periods.push_back({2010, 13, Date::FromYmd(2010, 12, 31), Date::FromYmd(2010, 12, 31)});
       },
       Rule::BalanceCheck, 0, 0, "a period 13 is stored: FYear*13+FPeriod is expected"},
      {"ICBal without the index on FCheck", [](auto& s) { s.balance.indexExists = false; }, Rule::BalanceCheck, 0, 0,
       "no index idx_icbal_FCheck"},
      {"FCheck is FYear*0+FPeriod", [](auto& s) { s.balance.formula = "fyear*0+fperiod"; }, Rule::BalanceCheck, 0, 0},
      {"ICBal has no computed FCheck", [](auto& s) { s.balance.formula.clear(); }, Rule::BalanceCheck, 0, 0},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    AccountSetState state = testing::ConsistentState();
    c.breakIt(state);
    const std::vector<Finding> findings = CheckAccountSet(state);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.front().rule, c.rule) << Describe(findings);
    EXPECT_EQ(findings.front().year, c.year) << Describe(findings);
    EXPECT_EQ(findings.front().period, c.period) << Describe(findings);
    if (!c.says.empty()) {
      EXPECT_NE(findings.front().what.find(c.says), std::string::npos) << Describe(findings);
    }
  }
}

TEST(InvariantsTest, CalendarMonthsWithPeriodByMonthAndThirteenPeriodsWithFCheckThirteenAreConsistent) {
  AccountSetState byMonth = testing::ConsistentState();
  byMonth.ledger.periodByMonth = "1";
  EXPECT_EQ(Describe(CheckAccountSet(byMonth)), "");
  // A 13-period year beside 12-period ones: m follows every stored year, not
  // the start year's PeriodCount.
  AccountSetState mixed = testing::ConsistentState();
  Period(mixed, 2010, 12).end = Date::FromYmd(2010, 12, 30);
  mixed.periods.push_back({2010, 13, Date::FromYmd(2010, 12, 31), Date::FromYmd(2010, 12, 31)});
  mixed.balance.formula = "fyear*13+fperiod";
  EXPECT_EQ(Describe(CheckAccountSet(mixed)), "");
  EXPECT_EQ(ExpectedMultiplier(mixed), 13);
  // Rows of some years only: the stored period 13 is told by the reader.
  AccountSetState bounded = testing::ConsistentState();
  bounded.period13Stored = true;
  EXPECT_EQ(ExpectedMultiplier(bounded), 13);
}

TEST(InvariantsTest, AThirteenthPeriodUnderTwelveSharesFCheckWithTheNextYearsFirst) {
  AccountSetState state = testing::ConsistentState({2009, 2010});
  Period(state, 2009, 12).end = Date::FromYmd(2009, 12, 30);
  state.periods.push_back({2009, 13, Date::FromYmd(2009, 12, 31), Date::FromYmd(2009, 12, 31)});
  state.ledger.periodCount = "13";
  state.ledger.periodDates = MonthDayList(StartsOf(state, 2009));
  EXPECT_EQ(Describe(CheckBalanceColumn(state)),
            "rule 4: FCheck is FYear*12+FPeriod but a period 13 is stored: FYear*13+FPeriod is expected\n"
            "rule 4, year 2009 period 13 (2009-12-31 to 2009-12-31): FCheck gives the period the same value 24121 as "
            "year 2010 period 1 (2010-01-01 to 2010-01-31)\n");
  state.balance.formula = "fyear*13+fperiod";
  EXPECT_EQ(Describe(CheckAccountSet(state)), "");
}

// The overlap rule as every pair compares it, for the sorted sweep to match.
std::vector<Finding> OverlapsPairwise(const std::vector<StoredPeriod>& periods) {
  std::map<int32_t, std::vector<const StoredPeriod*>> years;
  for (const auto& row : periods) years[*row.year].push_back(&row);
  for (auto& [year, rows] : years) {
    std::stable_sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return *a->period < *b->period; });
  }
  std::vector<Finding> findings;
  for (auto a = years.begin(); a != years.end(); ++a) {
    for (const StoredPeriod* mine : a->second) {
      if (!mine->start) continue;
      const int64_t first = mine->start->DayNumber();
      const int64_t last = mine->end ? std::max(first, mine->end->DayNumber()) : first;
      for (auto b = std::next(a); b != years.end(); ++b) {
        for (const StoredPeriod* theirs : b->second) {
          if (!theirs->start) continue;
          const int64_t theirFirst = theirs->start->DayNumber();
          const int64_t theirLast = theirs->end ? std::max(theirFirst, theirs->end->DayNumber()) : theirFirst;
          if (first <= theirLast && theirFirst <= last) {
            findings.push_back(Finding{Rule::AcrossYears, *mine->year, *mine->period, mine->start, mine->end, ""});
            findings.back().what =
                "overlaps year " + std::to_string(*theirs->year) + " period " + std::to_string(*theirs->period);
            break;
          }
        }
      }
    }
  }
  return findings;
}

TEST(InvariantsTest, SortedOverlapSweepFindsWhatComparingEveryPairFinds) {
  std::mt19937 random(20270101);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::vector<StoredPeriod> periods;
    const int years = 2 + static_cast<int>(random() % 5);
    for (int year = 0; year < years; ++year) {
      const int count = 1 + static_cast<int>(random() % 4);
      for (int period = 1; period <= count; ++period) {
        const Date start = Date::FromYmd(2009, 1, 1).AddDays(static_cast<int>(random() % 60));
        std::optional<Date> end = start.AddDays(static_cast<int>(random() % 20) - 2);
        if (random() % 7 == 0) end.reset();
        periods.push_back({2009 + year, period, start, end});
      }
    }
    std::vector<std::string> sweep;
    for (const Finding& f : CheckAcrossYears(periods)) {
      sweep.push_back(std::to_string(f.year) + "/" + std::to_string(f.period) + " " +
                      f.what.substr(std::string("the period ").size(), f.what.find(" (") - 11));
    }
    std::vector<std::string> pairwise;
    for (const Finding& f : OverlapsPairwise(periods)) {
      pairwise.push_back(std::to_string(f.year) + "/" + std::to_string(f.period) + " " + f.what);
    }
    EXPECT_EQ(sweep, pairwise);
  }
}

TEST(InvariantsTest, FindingsNameTheDatesInvolved) {
  AccountSetState state = testing::ConsistentState();
  Period(state, 2009, 12).end = Date::FromYmd(2010, 1, 14);
  // The rule is called alone, so the whole text can be compared without lines from other rules.
  // The period of the earlier year is the subject, and the period it runs into follows with its
  // own dates.
  EXPECT_EQ(Describe(CheckAcrossYears(state.periods)),
            "rule 2, year 2009 period 12 (2009-12-01 to 2010-01-14): the period overlaps year 2010 period 1 "
            "(2010-01-01 to 2010-01-31)\n");
}

TEST(InvariantsTest, ClosedLedgerIsHeldToItsStoredEntriesForFCheckOnly) {
  AccountSetState state = testing::ConsistentState();
  state.ledger.closed = "1";
  state.ledger.periodDates = "stale";
  state.ledger.startPeriod = "99";
  EXPECT_EQ(Describe(CheckAccountSet(state)), "");
  // FCheck follows the stored periods, not PeriodCount.
  state.ledger.periodCount = "0";
  EXPECT_EQ(Describe(CheckAccountSet(state)), "");
  state.balance.formula = "fyear*13+fperiod";
  EXPECT_EQ(Describe(CheckAccountSet(state)),
            "rule 4: FCheck is FYear*13+FPeriod but no period 13 is stored: FYear*12+FPeriod is expected\n");
}

TEST(InvariantsTest, MissingOrMalformedEntriesAreFindingsNotFailures) {
  struct Case {
    const char* name;
    std::function<void(LedgerEntries&)> change;
    std::size_t ledgerFindings;
  };
  // A missing PeriodCount is a single finding, and StartPeriod is then not compared with it. A
  // written "0" does count as a number, so StartPeriod lies above it and adds a finding of its
  // own.
  const std::vector<Case> cases = {
      {"no StartYear: nothing else can be judged", [](auto& l) { l.startYear.reset(); }, 1},
      {"StartYear is a fraction", [](auto& l) { l.startYear = "2009.5"; }, 1},
      {"PeriodCount written as 0 and PeriodDates empty",
       [](auto& l) {
         l.periodCount = "0";
         l.periodDates = "";
       },
       3},  // PeriodCount, PeriodDates, StartPeriod above 0
      {"no PeriodCount", [](auto& l) { l.periodCount.reset(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccountSetState state = testing::ConsistentState();
    c.change(state.ledger);
    // Calling the ledger rule alone keeps the FCheck findings about the same PeriodCount out of
    // the number compared.
    const auto findings = CheckLedgerEntries(state.periods, state.ledger);
    EXPECT_EQ(findings.size(), c.ledgerFindings) << Describe(findings);
  }
}

// The two terms may stand in either order, and so may the factors of the product. A multiplier of
// 0 is returned as 0, which keeps a wrong formula apart from one that cannot be read. A bare fyear
// gives no multiplier, not 1, and an additional term such as +1 makes the formula unreadable.
TEST(InvariantsTest, CheckMultiplierReadsTheReducedFormula) {
  EXPECT_EQ(CheckMultiplier("fyear*12+fperiod"), 12);
  EXPECT_EQ(CheckMultiplier("fperiod+fyear*13"), 13);
  EXPECT_EQ(CheckMultiplier("13*fyear+fperiod"), 13);
  EXPECT_EQ(CheckMultiplier("fyear*0+fperiod"), 0);
  EXPECT_EQ(CheckMultiplier("fyear*12+fperiod+1"), std::nullopt);
  EXPECT_EQ(CheckMultiplier("fyear+fperiod"), std::nullopt);
  EXPECT_EQ(CheckMultiplier(""), std::nullopt);
}

// Each date becomes two digits of month and two of day, with no separator. Months go on past 12
// when the year changes: 2010-01-15 in a list that starts in 2009 is month 13, so "1315".
TEST(InvariantsTest, MonthDayListCountsMonthsFromTheFirstStartsYear) {
  EXPECT_EQ(MonthDayList({Date::FromYmd(2009, 1, 1), Date::FromYmd(2009, 12, 31)}), "01011231");
  EXPECT_EQ(MonthDayList({Date::FromYmd(2009, 7, 15), Date::FromYmd(2010, 1, 15)}), "07151315");
  EXPECT_EQ(MonthDayList({}), "");
}

}  // namespace
}  // namespace ostrel::periods
