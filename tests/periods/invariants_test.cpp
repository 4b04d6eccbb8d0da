// The invariants checker over typed data: a consistent account set passes, and
// each way of breaking a rule is found with its rule, year and period.
#include "periods/invariants.h"

#include <gtest/gtest.h>

#include <functional>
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

// The year and period are those of the first finding. Period 0 marks a finding about the ledger
// entries as a whole, and year 0 with period 0 one about the FCheck formula, which belongs to no
// year.
struct BrokenCase {
  const char* name;
  std::function<void(AccountSetState&)> breakIt;
  Rule rule;
  int32_t year;
  int32_t period;
};

// A finding names the row as it stands after the change: period 12 renumbered to 14 is reported as
// 14. Where two neighbours do not fit, the earlier one is named: period 6 of 2009 ending on 29
// June leaves 30 June uncovered and is reported itself, not period 7.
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
      {"PeriodCount is not the start year's count", [](auto& s) { s.ledger.periodCount = "13"; }, Rule::LedgerEntries,
       2009, 0},
      {"PeriodDates are another year's list", [](auto& s) { s.ledger.periodDates = "0101"; }, Rule::LedgerEntries, 2009,
       0},
      {"StartPeriod is above PeriodCount", [](auto& s) { s.ledger.startPeriod = "13"; }, Rule::LedgerEntries, 2009, 0},
      {"the start year has no periods", [](auto& s) { s.ledger.startYear = "2030"; }, Rule::LedgerEntries, 2030, 0},
      {"FCheck's multiplier is not PeriodCount", [](auto& s) { s.balance.formula = "fyear*13+fperiod"; },
       Rule::BalanceCheck, 0, 0},
      {"FCheck is FYear*0+FPeriod", [](auto& s) { s.balance.formula = "fyear*0+fperiod"; }, Rule::BalanceCheck, 0, 0},
      {"ICBal has no computed FCheck", [](auto& s) { s.balance.formula.clear(); }, Rule::BalanceCheck, 0, 0},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case keeps one case's damage out of the next.
    AccountSetState state = testing::ConsistentState();
    c.breakIt(state);
    const std::vector<Finding> findings = CheckAccountSet(state);
    // This has to be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_FALSE(findings.empty());
    // Only the first finding is compared, since one change can break several rules: PeriodCount
    // "13" also disagrees with the multiplier 12 in FCheck. The order of the findings therefore
    // matters here, and the description printed on failure shows the rest.
    EXPECT_EQ(findings.front().rule, c.rule) << Describe(findings);
    EXPECT_EQ(findings.front().year, c.year) << Describe(findings);
    EXPECT_EQ(findings.front().period, c.period) << Describe(findings);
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
  // With closed set to "1", neither the unreadable date list nor the start period 99 is held
  // against the stored rows.
  EXPECT_EQ(Describe(CheckAccountSet(state)), "");
  state.ledger.periodCount = "0";  // rule 4 still reads it
  // One wrong count gives two findings, as it is checked both against the allowed counts and
  // against the multiplier in the formula.
  EXPECT_EQ(Describe(CheckAccountSet(state)),
            "rule 4: PeriodCount 0 is neither 12 nor 13\n"
            "rule 4: FCheck is FYear*12+FPeriod but PeriodCount is 0\n");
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
