// A person's edit of a start date: the refusal of texts that are no dates,
// the previous period's end, the record of the earliest edit and the cascade
// of later start dates.
#include "periods/start_edit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/variant.h"
#include "support/edit_records.h"

namespace ostrel::periods {
namespace {

using platform::Date;
using platform::Variant;
using testing::D;
using testing::ExpectRecord;
using testing::RecordTexts;

// The calendar year 2009 as a year's load leaves it: period p starting on the
// 1st, its last day attached; and the edits applied to it as the dialog
// applies them.
class StartEditTest : public ::testing::Test {
 public:
  static std::vector<ShownPeriod> CalendarPeriods(int periods = 12) {
    std::vector<ShownPeriod> shown;
    for (int p = 1; p <= periods; ++p) {
      const testing::CalendarPeriod period = testing::CalendarPeriodOf2009(p, periods);
      shown.push_back({Variant(int32_t{p}), period.start, period.end});
    }
    return shown;
  }
  void LoadCalendarYear(int periods = 12) { year = ShownYear(2009, CalendarPeriods(periods), false); }

  const ShownPeriod& Period(int32_t period) const { return year.Period(period); }

  // The edit of `period` from `before` (its start's text when omitted) to
  // `typed`; an accepted edit is taken by the year. Answers whether it was.
  bool Type(int32_t period, const std::string& typed, std::optional<std::string> before = std::nullopt) {
    const std::optional<StartEdit> edit =
        EditStart(year, period, typed, before.value_or(platform::DateToText(Period(period).start)));
    if (!edit) return false;
    year.Take(period, *edit);
    return true;
  }

  std::vector<std::string> Starts() const {
    std::vector<std::string> starts;
    for (const ShownPeriod& period : year.Periods()) starts.push_back(platform::DateToText(period.start));
    return starts;
  }
  std::vector<std::optional<Date>> Ends() const {
    std::vector<std::optional<Date>> ends;
    for (const ShownPeriod& period : year.Periods()) ends.push_back(period.end);
    return ends;
  }

  ShownYear year;
};

struct CascadeCase {
  const char* name;
  int periods;
  int32_t period;
  const char* typed;
  const char* previousEnd;  // nullptr: no previous period
  RecordTexts record;
  std::vector<std::string> laterStarts;
};

TEST_F(StartEditTest, EditMovesThePreviousEndRecordsTheEditAndCascadesLaterStarts) {
  const std::vector<CascadeCase> cases = {
      {"mid-month start",
       12,
       3,
       "2009-03-15",
       "2009-03-14",
       {3, "2009-03-01", "2009-03-31", "2009-03-15", "2009-03-31"},
       {"2009-04-15", "2009-05-15", "2009-06-15", "2009-07-15", "2009-08-15", "2009-09-15", "2009-10-15", "2009-11-15",
        "2009-12-15"}},
      {"first period on the 31st moves the limit",
       12,
       1,
       "2009-01-31",
       nullptr,
       {1, "2009-01-01", "2009-01-31", "2009-01-31", "2009-01-31"},
       {"2009-03-01", "2009-03-31", "2009-05-01", "2009-05-31", "2009-07-01", "2009-07-31", "2009-08-31", "2009-10-01",
        "2009-10-31", "2009-12-01", "2009-12-31"}},
      {"first period mid-month",
       12,
       1,
       "2009-01-10",
       nullptr,
       {1, "2009-01-01", "2009-01-31", "2009-01-10", "2009-01-31"},
       {"2009-02-10", "2009-03-10", "2009-04-10", "2009-05-10", "2009-06-10", "2009-07-10", "2009-08-10", "2009-09-10",
        "2009-10-10", "2009-11-10", "2009-12-10"}},
      {"start on the 30th follows month ends",
       12,
       4,
       "2009-04-30",
       "2009-04-29",
       {4, "2009-04-01", "2009-04-30", "2009-04-30", "2009-04-30"},
       {"2009-05-30", "2009-06-30", "2009-07-30", "2009-08-30", "2009-09-30", "2009-10-30", "2009-11-30",
        "2009-12-30"}},
      {"start on the 28th keeps the day",
       12,
       1,
       "2009-01-28",
       nullptr,
       {1, "2009-01-01", "2009-01-31", "2009-01-28", "2009-01-31"},
       {"2009-02-28", "2009-03-28", "2009-04-28", "2009-05-28", "2009-06-28", "2009-07-28", "2009-08-28", "2009-09-28",
        "2009-10-28", "2009-11-28", "2009-12-28"}},
      {"start on the 29th is the first day to follow month ends: a short February gives the 1st of March",
       12,
       1,
       "2009-01-29",
       nullptr,
       {1, "2009-01-01", "2009-01-31", "2009-01-29", "2009-01-31"},
       {"2009-03-01", "2009-03-29", "2009-04-29", "2009-05-29", "2009-06-29", "2009-07-29", "2009-08-29", "2009-09-29",
        "2009-10-29", "2009-11-29", "2009-12-29"}},
      {"thirteenth period clamped before the anniversary",
       13,
       2,
       "2009-02-05",
       "2009-02-04",
       {2, "2009-02-01", "2009-02-28", "2009-02-05", "2009-02-28"},
       {"2009-03-05", "2009-04-05", "2009-05-05", "2009-06-05", "2009-07-05", "2009-08-05", "2009-09-05", "2009-10-05",
        "2009-11-05", "2009-12-05", "2009-12-31"}},
      {"late start clamps the trailing periods to the day before the anniversary",
       12,
       3,
       "2009-11-01",
       "2009-10-31",
       {3, "2009-03-01", "2009-03-31", "2009-11-01", "2009-03-31"},
       {"2009-12-01", "2009-12-31", "2009-12-31", "2009-12-31", "2009-12-31", "2009-12-31", "2009-12-31", "2009-12-31",
        "2009-12-31"}},
      {"last period moves only the previous end",
       12,
       12,
       "2009-12-20",
       "2009-12-19",
       {12, "2009-12-01", "2009-12-31", "2009-12-20", "2009-12-31"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadCalendarYear(c.periods);
    const std::vector<std::optional<Date>> endsBefore = Ends();

    ASSERT_TRUE(Type(c.period, c.typed));

    EXPECT_EQ(platform::DateToText(Period(c.period).start), c.typed);
    const std::vector<std::string> starts = Starts();
    const std::vector<std::string> later(starts.begin() + c.period, starts.end());
    EXPECT_EQ(later, c.laterStarts);
    ExpectRecord(year.Record(), c.record);
    // Only the previous period's end moves.
    std::vector<std::optional<Date>> expectedEnds = endsBefore;
    if (c.previousEnd) expectedEnds[static_cast<std::size_t>(c.period - 2)] = D(c.previousEnd);
    EXPECT_EQ(Ends(), expectedEnds);
  }
}

TEST_F(StartEditTest, RecordFollowsTheEarliestEditOnly) {
  LoadCalendarYear();
  struct Step {
    int32_t period;
    const char* typed;
    RecordTexts record;
  };
  const std::vector<Step> steps = {
      {5, "2009-05-10", {5, "2009-05-01", "2009-05-31", "2009-05-10", "2009-05-31"}},
      {3, "2009-03-05", {3, "2009-03-01", "2009-03-31", "2009-03-05", "2009-03-31"}},
      // A later period leaves the record alone.
      {7, "2009-07-20", {3, "2009-03-01", "2009-03-31", "2009-03-05", "2009-03-31"}},
      // The period after the recorded one moves the recorded period's new end.
      {4, "2009-04-10", {3, "2009-03-01", "2009-03-31", "2009-03-05", "2009-04-09"}},
      // The same period again records afresh, starting from the first edit's date.
      {3, "2009-03-08", {3, "2009-03-05", "2009-04-09", "2009-03-08", "2009-04-09"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("period ") + std::to_string(step.period) + " := " + step.typed);
    ASSERT_TRUE(Type(step.period, step.typed));
    ExpectRecord(year.Record(), step.record);
  }
}

// The first period recorded and the second edited next: the record's new end
// is the day before the second's new start, as for any other pair.
TEST_F(StartEditTest, TheSecondPeriodAfterARecordedFirstMovesItsNewEnd) {
  LoadCalendarYear();
  ASSERT_TRUE(Type(1, "2009-01-05"));
  ASSERT_TRUE(Type(2, "2009-02-10"));
  ExpectRecord(year.Record(), {1, "2009-01-01", "2009-01-31", "2009-01-05", "2009-02-09"});
  EXPECT_EQ(Period(1).end, D("2009-02-09"));
}

TEST_F(StartEditTest, UnchangedDateRecomputesLaterStartsWithoutRecording) {
  LoadCalendarYear();
  ASSERT_TRUE(Type(7, "2009-07-20"));  // period 7 and later now start on the 20th
  year.ClearRecord();
  const std::vector<std::optional<Date>> ends = Ends();

  ASSERT_TRUE(Type(3, "2009-3-1"));  // the same date in another text form

  EXPECT_EQ(year.Record().period, 0);
  EXPECT_EQ(Ends(), ends);
  EXPECT_EQ(Starts(), (std::vector<std::string>{"2009-01-01", "2009-02-01", "2009-03-01", "2009-04-01", "2009-05-01",
                                                "2009-06-01", "2009-07-01", "2009-08-01", "2009-09-01", "2009-10-01",
                                                "2009-11-01", "2009-12-01"}));
}

TEST_F(StartEditTest, TextsThatAreNoDatesAreRefused) {
  const std::vector<std::string> texts = {"abc",        "",           "  ",          "09-03-15",   "20090-03-15",
                                          "2009-02-29", "2009-13-01", "2009-03-15x", "15.03.2009", "2009-3"};
  for (const auto& text : texts) {
    SCOPED_TRACE("typed \"" + text + "\"");
    LoadCalendarYear();
    EXPECT_FALSE(EditStart(year, 5, text, "2009-05-01"));
  }
}

TEST_F(StartEditTest, TimeTypedWithTheDateIsDropped) {
  LoadCalendarYear();
  const std::optional<StartEdit> edit = EditStart(year, 3, "2009-03-15 10:30", "2009-03-01");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->newDate, D("2009-03-15"));
  EXPECT_FALSE(edit->newDate.HasTime());
  ASSERT_FALSE(edit->laterStarts.empty());
  EXPECT_EQ(edit->laterStarts.front(), D("2009-04-15"));
  EXPECT_EQ(edit->priorEnd, D("2009-03-14"));
  EXPECT_FALSE(edit->record.newBegin.HasTime());
  EXPECT_EQ(edit->record.newBegin, D("2009-03-15"));
}

// Besides the typed text, the edit depends on the text the cell held when it
// began and on the period being one of the year's: either wanting refuses the
// edit as a whole, nothing is half done.
TEST_F(StartEditTest, EditRefusedWhenWhatItDependsOnIsWanting) {
  struct Case {
    const char* name;
    int32_t period;
    std::string before;  // the text when the edit began
  };
  const std::vector<Case> cases = {
      {"text when the edit began is no date", 5, "???"},
      {"text when the edit began is empty", 5, ""},
      {"no period 0", 0, "2009-05-01"},
      {"no period past the last", 13, "2009-05-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadCalendarYear();
    EXPECT_FALSE(EditStart(year, c.period, "2009-05-10", c.before));
  }
  EXPECT_FALSE(EditStart(ShownYear(), 1, "2009-05-10", "2009-05-01")) << "a year without periods";
}

// The last day a date holds, 9999-12-31, may be a start; a day past it may
// not, and no later start is clamped back to it.
TEST_F(StartEditTest, CascadeReachesTheLastDayADateHoldsButNotPast) {
  std::vector<ShownPeriod> periods;
  for (int p = 1; p <= 12; ++p) periods.push_back({Variant(int32_t{p}), Date::FromYmd(9999, p, 1), std::nullopt});
  year = ShownYear(9999, periods, false);
  EXPECT_FALSE(EditStart(year, 1, "9999-02-01", "9999-01-01")) << "period 12 would start on 10000-01-01";

  const std::optional<StartEdit> within = EditStart(year, 11, "9999-11-20", "9999-11-01");
  ASSERT_TRUE(within);
  EXPECT_EQ(within->laterStarts, std::vector<Date>{D("9999-12-20")});

  // 31 October follows the month ends: 1 December, then 31 December exactly.
  const std::optional<StartEdit> onTheLastDay = EditStart(year, 10, "9999-10-31", "9999-10-01");
  ASSERT_TRUE(onTheLastDay);
  EXPECT_EQ(onTheLastDay->laterStarts, (std::vector<Date>{D("9999-12-01"), D("9999-12-31")}));
}

// A period a layout change added carries no end date; it stays editable and
// the record takes the zero date for its old end.
TEST_F(StartEditTest, PeriodWithoutEndDateStaysEditable) {
  std::vector<ShownPeriod> periods = CalendarPeriods(13);
  periods.back().end.reset();
  year = ShownYear(2009, periods, false);
  ASSERT_TRUE(Type(13, "2009-12-28"));

  EXPECT_EQ(Period(13).start, D("2009-12-28"));
  EXPECT_EQ(year.Record().period, 13);
  EXPECT_EQ(year.Record().oldEnd, Date());
  EXPECT_FALSE(Period(13).end.has_value());
  EXPECT_EQ(Period(12).end, D("2009-12-27"));
}

}  // namespace
}  // namespace ostrel::periods
