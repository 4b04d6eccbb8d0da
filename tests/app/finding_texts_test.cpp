// Every wording of the invariants checker is told in the person's language:
// account sets in memory that make the checker say each thing it can say.
#include "localisation/finding_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/launcher_texts.h"
#include "support/account_set_states.h"

namespace ostrel::app {
namespace {

using localisation::FindingText;
using localisation::TellFinding;
using periods::AccountSetState;
using periods::StoredPeriod;
using platform::Date;
using ::testing::HasSubstr;

// Broken account sets that between them make every wording of the checker.
std::vector<AccountSetState> BrokenAccountSets() {
  std::vector<AccountSetState> states;
  auto add = [&states](auto breakIt) {
    AccountSetState state = testing::ConsistentState({2009});
    breakIt(state);
    states.push_back(state);
  };
  add([](AccountSetState& s) { s.periods.push_back({std::nullopt, 1, Date::FromYmd(2011, 1, 1), std::nullopt}); });
  add([](AccountSetState& s) { s.periods[2].period = std::nullopt; });
  add([](AccountSetState& s) { s.periods[3].period = 7; });
  add([](AccountSetState& s) {
    s.periods[4].start = std::nullopt;
    s.periods[5].end = std::nullopt;
  });
  add([](AccountSetState& s) { s.periods[6].end = Date::FromYmd(2009, 6, 1); });
  add([](AccountSetState& s) { s.periods[8].start = Date::FromYmd(2009, 8, 1); });
  add([](AccountSetState& s) {
    for (auto row : testing::CalendarYearPeriods(2010)) s.periods.push_back(row);
    s.periods[11].end = Date::FromYmd(2010, 1, 14);
  });
  add([](AccountSetState& s) { s.ledger = {}; });
  add([](AccountSetState& s) { s.ledger.startYear = "20o9"; });
  add([](AccountSetState& s) { s.ledger.startYear = "2008"; });
  add([](AccountSetState& s) {
    s.ledger.periodCount = "twelve";
    s.ledger.startPeriod = "one";
  });
  add([](AccountSetState& s) {
    s.ledger.periodCount = "11";
    s.ledger.periodDates = "0101";
    s.ledger.startPeriod = "12";
  });
  add([](AccountSetState& s) { s.ledger.periodCount = std::nullopt; });
  add([](AccountSetState& s) {
    s.ledger.periodDates = std::nullopt;
    s.ledger.startPeriod = std::nullopt;
  });
  add([](AccountSetState& s) { s.balance.formula = ""; });
  add([](AccountSetState& s) { s.balance.formula = "fyear*12-fperiod"; });
  add([](AccountSetState& s) { s.balance.formula = "fyear*13+fperiod"; });
  // The rules a save keeps besides.
  add([](AccountSetState& s) { s.periods.push_back({50, 1, Date::FromYmd(50, 1, 1), Date::FromYmd(50, 1, 31)}); });
  add([](AccountSetState& s) {
    s.periods.push_back({2009, 13, Date::FromYmd(2010, 1, 1), Date::FromYmd(2010, 1, 1)});
    s.periods.push_back({2009, 14, Date::FromYmd(2010, 1, 2), Date::FromYmd(2010, 1, 2)});
  });
  add([](AccountSetState& s) {
    s.ledger.periodByMonth = "1";
    s.periods[0].start = Date::FromYmd(2009, 1, 2);
  });
  add([](AccountSetState& s) {
    s.periods.push_back({2009, 13, Date::FromYmd(2009, 12, 31), Date::FromYmd(2009, 12, 31)});
    for (auto row : testing::CalendarYearPeriods(2010)) s.periods.push_back(row);
    s.balance.indexExists = false;
  });
  return states;
}

TEST(FindingTextsTest, EveryWordingOfTheCheckerIsTold) {
  const LauncherTexts chs("chs");
  const LauncherTexts en("en");
  const LauncherTexts cht("cht");
  std::set<std::string> wordings;  // the checker's texts without their numbers
  for (const AccountSetState& state : BrokenAccountSets()) {
    for (const periods::Finding& finding : periods::CheckAccountSet(state)) {
      SCOPED_TRACE(periods::Describe(finding));
      wordings.insert(std::regex_replace(std::regex_replace(finding.what, std::regex("\"[^\"]*\""), "\"\""),
                                         std::regex("[0-9]+|no date"), "#"));
      for (const LauncherTexts* texts : {&chs, &en, &cht}) {
        const FindingText text = TellFinding(finding, *texts);
        EXPECT_TRUE(text.known) << texts->LanguageId();
        EXPECT_FALSE(text.where.empty());
        EXPECT_FALSE(text.todo.empty());
      }
      // The Chinese catalogs differ from the English one in every text.
      EXPECT_NE(TellFinding(finding, en).what, TellFinding(finding, chs).what);
    }
  }
  // All 30 wordings of the checker, numbers, dates and quoted values aside.
  EXPECT_EQ(wordings.size(), 30u) << ::testing::PrintToString(wordings);
}

TEST(FindingTextsTest, WhereNamesYearPeriodAndDatesAndMissingDates) {
  const LauncherTexts chs("chs");
  const LauncherTexts en("en");
  // The other period is known only from the words of the finding, so the Chinese text below shows
  // that its numbers, dates and "no date" are read out of the English sentence and carried over.
  periods::Finding finding{
      periods::Rule::AcrossYears, 2009,         12,
      Date::FromYmd(2009, 12, 1), std::nullopt, "the period overlaps year 2010 period 1 (no date to 2010-01-31)"};
  EXPECT_EQ(TellFinding(finding, chs).where, "2009年 第12期（2009-12-01 至 无日期）");
  EXPECT_EQ(TellFinding(finding, chs).what, "该期间与2010年 第1期（无日期 至 2010-01-31）重叠");
  EXPECT_EQ(TellFinding(finding, en).where, "year 2009 period 12 (2009-12-01 to no date)");
  // Year 0 and period 0 stand for a finding on the whole account set. An unknown wording is passed
  // on unchanged and flagged as not known, while the advice still fits the rule.
  finding = {periods::Rule::BalanceCheck, 0, 0, std::nullopt, std::nullopt, "a wording of a newer checker"};
  const FindingText unknown = TellFinding(finding, chs);
  EXPECT_FALSE(unknown.known);
  EXPECT_EQ(unknown.what, "a wording of a newer checker");
  EXPECT_EQ(unknown.where, "整个账套");
  EXPECT_THAT(unknown.todo, HasSubstr("FCheck"));
}

}  // namespace
}  // namespace ostrel::app
