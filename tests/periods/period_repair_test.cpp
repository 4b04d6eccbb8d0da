// The repair of missing period dates: what the stored neighbours determine is
// repaired, everything else is refused with its reason, and what is repaired
// adds no finding of rules 1 and 2.
#include "periods/period_repair.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/account_set_states.h"

namespace ostrel::periods {
namespace {

using platform::Date;
using testing::CalendarYearPeriods;

std::string Day(const Date& date) {
  return platform::DateToText(date);
}

const char* FieldName(RepairedField field) {
  return field == RepairedField::Start ? "start" : "end";
}

const char* WitnessName(RepairWitness by) {
  switch (by) {
    case RepairWitness::PreviousEnd:
      return "previous end";
    case RepairWitness::NextStart:
      return "next start";
    case RepairWitness::YearBefore:
      return "year before";
    case RepairWitness::YearAfter:
      return "year after";
    case RepairWitness::YearLayout:
      return "layout";
    case RepairWitness::YearBeforeAndLayout:
      return "year before and layout";
    case RepairWitness::YearAfterAndLayout:
      return "year after and layout";
  }
  return "?";
}

const char* RefusalName(RepairRefusal why) {
  switch (why) {
    case RepairRefusal::NoYear:
      return "no year";
    case RepairRefusal::NoPeriod:
      return "no period";
    case RepairRefusal::YearOutOfRange:
      return "year out of range";
    case RepairRefusal::NotNumbered:
      return "not numbered";
    case RepairRefusal::NeighbourMissing:
      return "neighbour missing";
    case RepairRefusal::NoWitness:
      return "no witness";
    case RepairRefusal::WitnessesDiffer:
      return "witnesses differ";
    case RepairRefusal::Ambiguous:
      return "ambiguous";
    case RepairRefusal::BreaksRule:
      return "breaks rule";
  }
  return "?";
}

// "2009/3 start 2009-03-01 (previous end 2009-02-28)"
std::string Told(const RepairChange& change) {
  return std::to_string(change.year) + "/" + std::to_string(change.period) + " " + FieldName(change.field) + " " +
         Day(change.date) + " (" + WitnessName(change.by) + " " + Day(change.witness) + ")";
}

// "2009/3 end: neighbour missing", the dates given where a refusal has them.
std::string Told(const RepairRefused& refused) {
  std::string text = (refused.year ? std::to_string(*refused.year) : std::string("-")) + "/" +
                     (refused.period ? std::to_string(*refused.period) : std::string("-"));
  if (refused.field) text += std::string(" ") + FieldName(*refused.field);
  text += std::string(": ") + RefusalName(refused.why);
  if (refused.first) text += " " + Day(*refused.first);
  if (refused.second) text += " " + Day(*refused.second);
  if (refused.conflict) text += " [" + refused.conflict->what + "]";
  return text;
}

std::vector<StoredPeriod> Years(std::initializer_list<int32_t> years) {
  std::vector<StoredPeriod> rows;
  for (int32_t year : years) {
    const std::vector<StoredPeriod> more = CalendarYearPeriods(year);
    rows.insert(rows.end(), more.begin(), more.end());
  }
  return rows;
}

// Twelve monthly periods of `year` from `first`, the last ending the day
// before the first start's anniversary.
std::vector<StoredPeriod> MonthlyFrom(int32_t year, const Date& first) {
  std::vector<StoredPeriod> rows;
  for (int i = 0; i < 12; ++i) {
    const Date start = first.AddMonths(i);
    const Date next = first.AddMonths(i + 1);
    rows.push_back({year, i + 1, start, next.AddDays(-1)});
  }
  return rows;
}

StoredPeriod& Row(std::vector<StoredPeriod>& rows, int32_t year, int32_t period) {
  for (StoredPeriod& row : rows) {
    if (row.year == year && row.period == period) return row;
  }
  ADD_FAILURE() << "no row " << year << "/" << period;
  return rows.front();
}

TEST(PeriodRepairTest, RepairsWhatTheNeighboursDetermineAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::function<std::vector<StoredPeriod>()> rows;
    std::vector<std::string> changes;
    std::vector<std::string> refused;
  };
  const std::vector<Case> cases = {
      {"nothing missing",
       [] {
         return Years({2009, 2010});
       },
       {},
       {}},
      {"one start",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 3).start.reset();
         return rows;
       },
       {"2009/3 start 2009-03-01 (previous end 2009-02-28)"},
       {}},
      {"one end",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2010, 5).end.reset();
         return rows;
       },
       {"2010/5 end 2010-05-31 (next start 2010-06-01)"},
       {}},
      {"the first start of a year after another: both witnesses agree",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2010, 1).start.reset();
         return rows;
       },
       {"2010/1 start 2010-01-01 (year before and layout 2009-12-31)"},
       {}},
      {"the last end of a year before another: both witnesses agree",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 12).end.reset();
         return rows;
       },
       {"2009/12 end 2009-12-31 (year after and layout 2010-01-01)"},
       {}},
      {"the first start of the first year: the year's layout alone",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 1).start.reset();
         return rows;
       },
       {"2009/1 start 2009-01-01 (layout 2009-12-31)"},
       {}},
      {"the last end of the last year: the year's layout alone",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2010, 12).end.reset();
         return rows;
       },
       {"2010/12 end 2010-12-31 (layout 2010-01-01)"},
       {}},
      {"a first start whose year's last end is missing too: the year before alone",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2010, 1).start.reset();
         Row(rows, 2010, 12).end.reset();
         return rows;
       },
       {"2010/1 start 2010-01-01 (year before 2009-12-31)", "2010/12 end 2010-12-31 (layout 2010-01-01)"},
       {}},
      {"two starts in a row, each from its own stored neighbour",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 3).start.reset();
         Row(rows, 2009, 4).start.reset();
         return rows;
       },
       {"2009/3 start 2009-03-01 (previous end 2009-02-28)", "2009/4 start 2009-04-01 (previous end 2009-03-31)"},
       {}},
      {"a whole row missing: its start and end from the rows beside it",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 7).start.reset();
         Row(rows, 2009, 7).end.reset();
         return rows;
       },
       {"2009/7 start 2009-07-01 (previous end 2009-06-30)", "2009/7 end 2009-07-31 (next start 2009-08-01)"},
       {}},
      {"an end and the next start: the day between is nowhere stored",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 3).end.reset();
         Row(rows, 2009, 4).start.reset();
         return rows;
       },
       {},
       {"2009/3 end: neighbour missing", "2009/4 start: neighbour missing"}},
      {"a year alone without its first start and last end",
       [] {
         auto rows = Years({2009});
         Row(rows, 2009, 1).start.reset();
         Row(rows, 2009, 12).end.reset();
         return rows;
       },
       {},
       {"2009/1 start: no witness", "2009/12 end: no witness"}},
      {"a gap: the year before and the year's layout differ",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2010, 1).start.reset();
         Row(rows, 2010, 12).end = Date::FromYmd(2011, 1, 31);
         return rows;
       },
       {},
       {"2010/1 start: witnesses differ 2010-01-01 2010-02-01"}},
      {"a last end the year after and the layout disagree on",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 12).end.reset();
         Row(rows, 2010, 1).start = Date::FromYmd(2010, 1, 10);
         return rows;
       },
       {},
       {"2009/12 end: witnesses differ 2010-01-09 2009-12-31"}},
      {"a year from 1 March 2008: the layout fits 29 February as well",
       [] {
         auto rows = MonthlyFrom(2008, Date::FromYmd(2008, 3, 1));
         Row(rows, 2008, 1).start.reset();
         return rows;
       },
       {},
       {"2008/1 start: ambiguous"}},
      {"the same year after one that ends on 29 February",
       [] {
         auto rows = MonthlyFrom(2007, Date::FromYmd(2007, 3, 1));
         auto more = MonthlyFrom(2008, Date::FromYmd(2008, 3, 1));
         rows.insert(rows.end(), more.begin(), more.end());
         Row(rows, 2008, 1).start.reset();
         return rows;
       },
       {"2008/1 start 2008-03-01 (year before and layout 2008-02-29)"},
       {}},
      {"a date that would make its period end before it starts",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 3).start.reset();
         Row(rows, 2009, 3).end = Date::FromYmd(2009, 2, 15);
         return rows;
       },
       {},
       {"2009/3 start: breaks rule 2009-03-01 [the period ends before it starts]"}},
      {"a date kept beside its row's other problem, which the dialog can correct",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 3).start.reset();
         Row(rows, 2009, 3).end = Date::FromYmd(2009, 3, 30);
         return rows;
       },
       {"2009/3 start 2009-03-01 (previous end 2009-02-28)"},
       {}},
      {"a date that would overlap the next year",
       [] {
         auto rows = Years({2009, 2010});
         Row(rows, 2009, 12).end.reset();
         Row(rows, 2010, 1).start.reset();
         Row(rows, 2010, 1).end = Date::FromYmd(2009, 12, 24);
         Row(rows, 2010, 2).start = Date::FromYmd(2009, 12, 25);
         return rows;
       },
       {},
       {"2009/12 end: breaks rule 2009-12-31 [the period overlaps year 2010 period 2 (2009-12-25 to 2010-02-28)]",
        "2010/1 start: breaks rule 2010-01-01 [the period ends before it starts]"}},
      {"rows the dialog cannot place: no year, no period number, a year out of range",
       [] {
         auto rows = Years({2009});
         rows.push_back({std::nullopt, 1, std::nullopt, Date::FromYmd(2011, 1, 31)});
         Row(rows, 2009, 5).period.reset();
         Row(rows, 2009, 7).start.reset();
         rows.push_back({50, 1, Date::FromYmd(2011, 1, 1), std::nullopt});
         return rows;
       },
       {},
       {"-/1: no year", "50/-: year out of range", "2009/-: no period", "2009/7 start: not numbered"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<StoredPeriod> rows = c.rows();
    const RepairPlan plan = PlanRepair(rows);
    std::vector<std::string> changes;
    for (const RepairChange& change : plan.changes) changes.push_back(Told(change));
    std::vector<std::string> refused;
    for (const RepairRefused& one : plan.refused) refused.push_back(Told(one));
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(refused, c.refused);

    // What is repaired is no longer missing and breaks nothing new.
    const std::vector<StoredPeriod> after = ApplyRepair(rows, plan.changes);
    EXPECT_THAT(DateFindingsAdded(rows, after), ::testing::IsEmpty());
    for (const Finding& finding : CheckYearPeriods(after)) {
      for (const RepairChange& change : plan.changes) {
        const bool same =
            finding.year == change.year && finding.period == change.period &&
            finding.what == (change.field == RepairedField::Start ? "the start is no date" : "the end is no date");
        EXPECT_FALSE(same) << Describe(finding);
      }
    }
  }
}

TEST(PeriodRepairTest, AFindingCountsAsTheSameWhateverDatesItQuotes) {
  auto before = Years({2009, 2010});
  Row(before, 2009, 3).start.reset();
  Row(before, 2009, 3).end = Date::FromYmd(2009, 3, 30);   // does not end the day before period 4
  Row(before, 2009, 12).end = Date::FromYmd(2010, 1, 14);  // overlaps 2010 period 1
  Row(before, 2010, 1).end.reset();
  auto after = before;
  Row(after, 2009, 3).start = Date::FromYmd(2009, 3, 1);  // the finding about period 3 now has its start
  Row(after, 2010, 1).end = Date::FromYmd(2010, 1, 31);   // the overlap now quotes another end
  EXPECT_THAT(DateFindingsAdded(before, after), ::testing::IsEmpty());

  Row(after, 2009, 6).end = Date::FromYmd(2009, 5, 1);  // a new problem
  const std::vector<Finding> added = DateFindingsAdded(before, after);
  ASSERT_EQ(added.size(), 2u) << Describe(added);  // ends before it starts, and not the day before period 7
  EXPECT_EQ(added[0].what, "the period ends before it starts");
  EXPECT_EQ(added[0].period, 6);
}

}  // namespace
}  // namespace ostrel::periods
