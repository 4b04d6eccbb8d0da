// The year shown as typed data: what counts as an unsaved change, what a save
// and a refused save leave as saved, a layout's periods, and the periods it
// answers for.
#include "periods/shown_year.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "month_starts.h"
#include "periods/start_edit.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/variant.h"
#include "support/edit_records.h"
#include "support/error_number.h"

namespace ostrel::periods {
namespace {

using platform::Date;
using platform::Variant;
using testing::D;

// The calendar year 2009 as loaded, its starts at `time` of day.
ShownYear Loaded2009(int periods = 12, const char* time = "") {
  std::vector<ShownPeriod> shown;
  for (int p = 1; p <= periods; ++p) {
    const testing::CalendarPeriod period = testing::CalendarPeriodOf2009(p, periods);
    shown.push_back({Variant(int32_t{p}), D((platform::DateToText(period.start) + time).c_str()), period.end});
  }
  return ShownYear(2009, shown, false);
}

void Type(ShownYear& year, int32_t period, const std::string& typed) {
  const std::optional<StartEdit> edit = EditStart(year, period, typed, platform::DateToText(year.Period(period).start));
  ASSERT_TRUE(edit) << typed;
  year.Take(period, *edit);
}

TEST(ShownYearTest, WhatCountsAsAnUnsavedChange) {
  struct Case {
    const char* name;
    std::function<void(ShownYear&)> act;
    bool dirty;
  };
  const std::vector<Case> cases = {
      {"as loaded", [](ShownYear&) {}, false},
      {"a start typed", [](ShownYear& y) { Type(y, 4, "2009-04-15"); }, true},
      {"the same date typed in another form", [](ShownYear& y) { Type(y, 4, "2009-4-1"); }, false},
      {"an edit typed back",
       [](ShownYear& y) {
         Type(y, 12, "2009-12-15");
         Type(y, 12, "2009-12-01");
       },
       false},
      {"thirteen periods laid out",
       [](ShownYear& y) {
         std::vector<Date> starts = FirstsOfMonths(2009, 1, 12);
         starts.push_back(Date::FromYmd(2009, 12, 31));
         y.LayOut(starts);
       },
       true},
      {"the same twelve laid out again", [](ShownYear& y) { y.LayOut(FirstsOfMonths(2009, 1, 12)); }, false},
      {"a start typed, then saved",
       [](ShownYear& y) {
         Type(y, 4, "2009-04-15");
         y.MarkSaved();
       },
       false},
      {"saved, then a refused save puts back what it found",
       [](ShownYear& y) {
         const std::vector<Date> found = y.SavedStarts();
         Type(y, 4, "2009-04-15");
         y.MarkSaved();
         y.SetSavedStarts(found);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownYear year = Loaded2009();
    c.act(year);
    EXPECT_EQ(year.IsDirty(), c.dirty);
  }
  EXPECT_FALSE(ShownYear().IsDirty()) << "no year";
}

// A stored start may carry a time of day; the same day typed over it, which
// drops the time, is no change.
TEST(ShownYearTest, TheTimeOfAStoredStartIsNoChange) {
  ShownYear year = Loaded2009(12, " 10:30:00");
  ASSERT_TRUE(year.Period(4).start.HasTime());
  Type(year, 4, "2009-04-01");
  EXPECT_FALSE(year.Period(4).start.HasTime());
  EXPECT_FALSE(year.IsDirty());
}

// A layout numbers the periods afresh; the periods that remain keep their
// ends, those it adds carry none, and the edit record stays.
TEST(ShownYearTest, ALayoutKeepsTheEndsOfThePeriodsThatRemain) {
  ShownYear year = Loaded2009(13);
  Type(year, 3, "2009-03-10");
  const EditRecord record = year.Record();

  year.LayOut(FirstsOfMonths(2009, 1, 12));
  ASSERT_EQ(year.Count(), 12);
  EXPECT_EQ(year.Period(2).end, D("2009-03-09"));
  EXPECT_EQ(year.Period(12).end, D("2009-12-30"));
  EXPECT_EQ(year.Starts(), FirstsOfMonths(2009, 1, 12));

  std::vector<Date> thirteen = FirstsOfMonths(2009, 1, 12);
  thirteen.push_back(Date::FromYmd(2009, 12, 31));
  year.LayOut(thirteen);
  ASSERT_EQ(year.Count(), 13);
  EXPECT_EQ(year.Period(13).number, Variant(int32_t{13}));
  EXPECT_EQ(year.Period(13).start, D("2009-12-31"));
  EXPECT_FALSE(year.Period(13).end.has_value());
  EXPECT_EQ(year.Record(), record);
}

TEST(ShownYearTest, TheLayoutFollowsTheCountAndTheCalendarMonths) {
  ShownYear year = Loaded2009(12);
  EXPECT_EQ(year.Layout(), StoredLayout::Twelve);
  year.SetCalendarMonths(true);
  EXPECT_EQ(year.Layout(), StoredLayout::CalendarMonths);
  EXPECT_EQ(Loaded2009(13).Layout(), StoredLayout::Thirteen);
  EXPECT_EQ(ShownYear(2009, Loaded2009(12).Periods(), true).Layout(), StoredLayout::CalendarMonths);
}

// A period the year does not have fails as the grid fails for a row it lacks.
TEST(ShownYearTest, APeriodOutsideTheYearIsASubscriptError) {
  const ShownYear year = Loaded2009(12);
  for (const int32_t period : {0, -1, 13}) {
    SCOPED_TRACE(period);
    EXPECT_EQ(testing::ErrorNumberOf([&] { year.Period(period); }), platform::kErrSubscript);
  }
  EXPECT_EQ(testing::ErrorNumberOf([] { ShownYear().Period(1); }), platform::kErrSubscript);
  EXPECT_EQ(testing::ErrorNumberOf([&] { year.Period(12); }), 0);
}

// An edit of the first period has no period before it whose end could move.
TEST(ShownYearTest, TakingAnEditOfTheFirstPeriodMovesNoEnd) {
  ShownYear year = Loaded2009(12);
  const StartEdit edit{D("2009-01-10"), D("2009-01-09"), {}, {}};
  year.Take(1, edit);
  EXPECT_EQ(year.Period(1).start, D("2009-01-10"));
  EXPECT_EQ(year.Period(1).end, D("2009-01-31"));
  EXPECT_EQ(year.Period(2).start, D("2009-02-01"));
}

}  // namespace
}  // namespace ostrel::periods
