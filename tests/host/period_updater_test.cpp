#include "host/period_updater.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "contracts/dialect.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"
#include "support/account_sets.h"

namespace ostrel::host {
namespace {

using Rows = std::vector<std::string>;

// "2009 3 2009-03-15 2009-04-14": one row as the tests compare it. Dates go
// through DateToText, so a stored time of day would show.
std::string RowText(int year, int period, const platform::Date& start, const platform::Date& end) {
  // The blank after the year matters: the AddDate test finds the rows of a year by the prefix
  // "2009 ".
  return std::to_string(year) + " " + std::to_string(period) + " " + platform::DateToText(start) + " " +
         platform::DateToText(end);
}

// The rows of one year whose starts are given: each ends the day before the
// next one starts, the last on `lastEnd`.
Rows YearRows(int year, const std::vector<std::string>& starts, const std::string& lastEnd) {
  Rows rows;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // With starts 2009-01-01 and 2009-02-01 the first row ends on 2009-01-31. The last row has no
    // next start to count back from, so its end must be given.
    const platform::Date end =
        i + 1 < starts.size() ? platform::TextToDate(starts[i + 1]).AddDays(-1) : platform::TextToDate(lastEnd);
    rows.push_back(RowText(year, static_cast<int>(i + 1), platform::TextToDate(starts[i]), end));
  }
  return rows;
}

// The day is used unchanged in each month, so it should be one that every month has. The tests use
// 1, 13 and 15.
std::vector<std::string> MonthStarts(int year, int day) {
  std::vector<std::string> starts;
  for (int month = 1; month <= 12; ++month) {
    starts.push_back(platform::DateToText(platform::Date::FromYmd(year, month, day)));
  }
  return starts;
}

// "2009-01-01" ... as the PeriodDateList "20090101...".
std::string ListOf(const std::vector<std::string>& starts) {
  std::string list;
  for (const auto& start : starts) {
    for (char c : start) {
      if (c != '-') list += c;
    }
  }
  return list;
}

// Keeps the order of the parts and does not sort, so they have to be given by rising year to match
// what Read returns.
Rows Concat(std::initializer_list<Rows> parts) {
  Rows all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Public so that the table of AddDate cases can store its years through it.
class PeriodUpdaterTest : public testing::EngineAccountSetTest {
 public:
  using EngineAccountSetTest::m_set;

  void SetUp() override {
    EngineAccountSetTest::SetUp();
    // A skip inside the base SetUp returns only from that function. Without this check the next
    // line would use m_set although the test is already skipped.
    if (IsSkipped()) return;
    m_connectString = m_set->ConnectString();
  }

  // Writes the rows through the account set and not through PeriodUpdater, so the starting state
  // does not depend on the code under test. The ends follow the same rule as in YearRows.
  void StoreYear(int year, const std::vector<std::string>& starts, const std::string& lastEnd) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const std::string end =
          i + 1 < starts.size() ? platform::DateToText(platform::TextToDate(starts[i + 1]).AddDays(-1)) : lastEnd;
      m_set->AddPeriod(year, static_cast<int>(i + 1), starts[i], end);
    }
  }

  Rows Read(const std::string& table) {
    auto connection = m_set->Open();
    // Serves both tables, since t_PeriodDate and PeriodDate share these four columns. The sorting
    // is what allows the tests to address rows by index.
    auto rs =
        connection->Query("SELECT FYear, FPeriod, FStartDate, FEndDate FROM " + table + " ORDER BY FYear, FPeriod");
    Rows rows;
    for (; !rs->Eof(); rs->MoveNext()) {
      // Numbers go through double and rounding, dates through text and back, so a row reads the
      // same whatever column type an engine reports.
      rows.push_back(RowText(platform::RoundToInt32(rs->Field(0).ToDouble()),
                             platform::RoundToInt32(rs->Field(1).ToDouble()),
                             platform::TextToDate(rs->Field(2).ToText()), platform::TextToDate(rs->Field(3).ToText())));
    }
    return rows;
  }

  // Hands the error back as a value, so that a test can compare its number and description. The
  // list is taken by value to give the updater a string of its own. An exception of another type
  // passes through and fails the test.
  std::optional<platform::Error> Modify(double year, std::string list) {
    try {
      PeriodUpdater().ModifyPeriodDate(m_connectString, year, list);
    } catch (const platform::Error& e) {
      return e;
    }
    return std::nullopt;
  }

  // "" for success, else the failure as a readable text.
  static std::string FailureText(const std::optional<platform::Error>& error) {
    // Comparing this text with "" puts the number and description into the failure message, where
    // has_value would show only a bool.
    return error ? platform::FormatErrorNumber(error->Number()) + " " + error->Description() : "";
  }

  // Belongs to the current m_set. A test that makes a new account set has to renew this as well.
  std::string m_connectString;
};

TEST_P(PeriodUpdaterTest, EmptyListWritesCalendarMonthsOfTheYear) {
  // The empty list asks for calendar months and is no error. 2008 is a leap year, so period 2 has
  // to end on the 29th.
  std::string list;
  PeriodUpdater().ModifyPeriodDate(m_connectString, 2008, list);
  EXPECT_EQ(Read("t_PeriodDate"), (Rows{
                                      "2008 1 2008-01-01 2008-01-31",
                                      "2008 2 2008-02-01 2008-02-29",
                                      "2008 3 2008-03-01 2008-03-31",
                                      "2008 4 2008-04-01 2008-04-30",
                                      "2008 5 2008-05-01 2008-05-31",
                                      "2008 6 2008-06-01 2008-06-30",
                                      "2008 7 2008-07-01 2008-07-31",
                                      "2008 8 2008-08-01 2008-08-31",
                                      "2008 9 2008-09-01 2008-09-30",
                                      "2008 10 2008-10-01 2008-10-31",
                                      "2008 11 2008-11-01 2008-11-30",
                                      "2008 12 2008-12-01 2008-12-31",
                                  }));
  // The calendar path writes straight into t_PeriodDate and must leave no work table behind.
  EXPECT_FALSE(m_set->WorkTableExists());
}

TEST_P(PeriodUpdaterTest, EmptyListReplacesOnlyThatYear) {
  StoreYear(2009, MonthStarts(2009, 15), "2010-01-14");
  // 2009 first has starts on the 15th, so a row left from the old layout would show. Afterwards 12
  // rows for 2009 and 13 for 2010 make 25: indexes 0 to 11 and 12 to 24.
  m_set->AddCalendarYear(2010, 13);
  std::string list;
  PeriodUpdater().ModifyPeriodDate(m_connectString, 2009, list);
  const Rows rows = Read("t_PeriodDate");
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 12), YearRows(2009, MonthStarts(2009, 1), "2009-12-31"));
  // The blank at the end keeps period 1 apart from periods 10 to 13.
  EXPECT_EQ(rows[12].substr(0, 7), "2010 1 ");
  EXPECT_EQ(rows[24].substr(0, 8), "2010 13 ");
}

TEST_P(PeriodUpdaterTest, AddDateLaysOutAMissingYear) {
  // The number of a year is not tied to the calendar year of its first day: year 2009 begins here
  // on 2008-12-26. Shifting therefore has to move the dates by the difference between the year
  // numbers.
  const std::vector<std::string> lateDecember = {"2008-12-26", "2009-01-26", "2009-02-26", "2009-03-26",
                                                 "2009-04-26", "2009-05-26", "2009-06-26", "2009-07-26",
                                                 "2009-08-26", "2009-09-26", "2009-10-26", "2009-11-26"};
  const std::vector<std::string> leapStart = {"2008-02-29", "2008-03-29", "2008-04-29", "2008-05-29",
                                              "2008-06-29", "2008-07-29", "2008-08-29", "2008-09-29",
                                              "2008-10-29", "2008-11-29", "2008-12-29", "2009-01-29"};
  std::vector<std::string> thirteenFrom15th = MonthStarts(2011, 15);
  thirteenFrom15th.push_back("2011-12-31");
  struct Case {
    const char* name;
    // Gets the fixture as an argument and fills the account set that the loop makes for its row,
    // which does not exist yet when this table is built.
    std::function<void(PeriodUpdaterTest&)> store;
    int year;
    Rows expected;  // the rows of `year` afterwards
  };
  // For 2011 the stored year 2009 is two years away and 2014 three, so 2009 is copied and
  // 2008-12-26 becomes 2010-12-26. In the leap-day row 2008-02-29 becomes 2009-03-01, and the year
  // then runs to 2010-02-28, the day before the anniversary of that new start. The number of
  // periods is copied too: thirteen stay thirteen.
  const std::vector<Case> cases = {
      {"no year stored", [](PeriodUpdaterTest&) {}, 2011, YearRows(2011, MonthStarts(2011, 1), "2011-12-31")},
      {"nearest year earlier",
       [&](PeriodUpdaterTest& t) {
         t.m_set->AddCalendarYear(2003);
         t.StoreYear(2009, lateDecember, "2009-12-25");
         t.m_set->AddCalendarYear(2014);
       },
       2011,
       YearRows(2011,
                {"2010-12-26", "2011-01-26", "2011-02-26", "2011-03-26", "2011-04-26", "2011-05-26", "2011-06-26",
                 "2011-07-26", "2011-08-26", "2011-09-26", "2011-10-26", "2011-11-26"},
                "2011-12-25")},
      {"nearest year later",
       [](PeriodUpdaterTest& t) {
         // 2012 is two years from 2010 and 2005 is five, so the later year is taken and its starts
         // move back by two years.
         t.m_set->AddCalendarYear(2005);
         t.StoreYear(2012, MonthStarts(2012, 15), "2013-01-14");
       },
       2010, YearRows(2010, MonthStarts(2010, 15), "2011-01-14")},
      {"equally near years: the earlier",
       [&](PeriodUpdaterTest& t) {
         // Both years are one year from 2010. Twelve resulting rows show that 2009 was copied,
         // since 2011 would have given thirteen.
         t.StoreYear(2009, MonthStarts(2009, 15), "2010-01-14");
         t.StoreYear(2011, thirteenFrom15th, "2012-01-14");
       },
       2010, YearRows(2010, MonthStarts(2010, 15), "2011-01-14")},
      {"leap-day start shifted", [&](PeriodUpdaterTest& t) { t.StoreYear(2008, leapStart, "2009-02-28"); }, 2009,
       YearRows(2009,
                {"2009-03-01", "2009-03-29", "2009-04-29", "2009-05-29", "2009-06-29", "2009-07-29", "2009-08-29",
                 "2009-09-29", "2009-10-29", "2009-11-29", "2009-12-29", "2010-01-29"},
                "2010-02-28")},
      {"thirteen periods kept", [](PeriodUpdaterTest& t) { t.m_set->AddCalendarYear(2009, 13); }, 2010,
       Concat({YearRows(2010, MonthStarts(2010, 1), "2010-12-30"), Rows{"2010 13 2010-12-31 2010-12-31"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new account set for each row, so that years stored by the row before cannot count as
    // neighbours. The connect string has to change with it, or the updater would go on working in
    // the old set.
    m_set = testing::TestAccountSet::Create(GetParam());
    m_connectString = m_set->ConnectString();
    c.store(*this);
    const Rows before = Read("t_PeriodDate");

    // The call gets a variable of its own, because c is const. The year in it must be the same
    // afterwards.
    int32_t year = c.year;
    PeriodUpdater().AddDate(m_connectString, year);
    EXPECT_EQ(year, c.year);

    const Rows after = Read("t_PeriodDate");
    Rows others;
    Rows ofYear;
    // The conditional yields the vector itself, so push_back works directly on ofYear or on
    // others.
    for (const auto& row : after) (row.starts_with(std::to_string(c.year) + " ") ? ofYear : others).push_back(row);
    EXPECT_EQ(others, before) << "other years must stay as they were";
    EXPECT_EQ(ofYear, c.expected);
  }
}

// A year between two stored ones that are less than two years apart cannot
// take the nearest one's layout without overlapping the other: nothing is
// added, and the refusal names the boundary dates as an edit's does.
TEST_P(PeriodUpdaterTest, AddDateRefusesAYearThatWouldOverlapANeighbour) {
  // 2011 and 2013 are equally near, so the earlier one is copied: 2011-01-13 becomes 2012-01-13.
  // The new year would then run to 2013-01-12, past the first start of 2013.
  StoreYear(2011, MonthStarts(2011, 13), "2012-01-12");
  m_set->AddCalendarYear(2013);
  const Rows before = Read("t_PeriodDate");
  int32_t year = 2012;
  try {
    PeriodUpdater().AddDate(m_connectString, year);
    ADD_FAILURE() << "2012 was added over 2013";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.Number(), platform::kErrUpdaterOverlapsNext);
    // The last day of the new year, then the number and the first start of the neighbour it runs
    // into.
    EXPECT_EQ(e.Description(), "2013-01-12 2013 2013-01-01");
  }
  EXPECT_EQ(Read("t_PeriodDate"), before);
}

TEST_P(PeriodUpdaterTest, AddDateLeavesAStoredYearAlone) {
  StoreYear(2009, MonthStarts(2009, 15), "2010-01-14");
  // The stored 2009 already reaches to 2010-01-14, into 2010. AddDate must not complain about that
  // or repair it: for a stored year it changes nothing.
  m_set->AddCalendarYear(2010);
  const Rows before = Read("t_PeriodDate");
  int32_t year = 2009;
  PeriodUpdater().AddDate(m_connectString, year);
  EXPECT_EQ(year, 2009);
  EXPECT_EQ(Read("t_PeriodDate"), before);
}

TEST_P(PeriodUpdaterTest, ListFillsWorkTableWithEveryYearAndLeavesPeriodTable) {
  m_set->AddCalendarYears({2008, 2009});
  m_set->AddCalendarYear(2010, 13);
  const Rows before = Read("t_PeriodDate");
  // From March on the starts leave the first of the month, so period 2 grows to 2009-03-14. The
  // year still ends on 2009-12-31, because that end depends only on the first start.
  std::vector<std::string> starts = {"2009-01-01", "2009-02-01"};
  for (int month = 3; month <= 12; ++month) {
    starts.push_back(platform::DateToText(platform::Date::FromYmd(2009, month, 15)));
  }
  const std::string given = ListOf(starts);
  // A copy goes to the updater, so that given can show afterwards that the list was not changed.
  std::string list = given;

  PeriodUpdater().ModifyPeriodDate(m_connectString, 2009, list);

  EXPECT_EQ(list, given);
  EXPECT_EQ(Read("t_PeriodDate"), before);
  const Rows work = Read("PeriodDate");
  const Rows expected2009 = YearRows(2009, starts, "2009-12-31");
  // Two rows are pinned as plain text to check YearRows itself, since the other expected rows are
  // computed by it.
  EXPECT_EQ(expected2009[1], "2009 2 2009-02-01 2009-03-14");
  EXPECT_EQ(expected2009[11], "2009 12 2009-12-15 2009-12-31");
  // before holds 12, 12 and 13 rows: 2008 at indexes 0 to 11, 2009 at 12 to 23 and 2010 from 24
  // on. The work table must have the new 2009 in the middle and the other two years unchanged.
  Rows expected =
      Concat({Rows(before.begin(), before.begin() + 12), expected2009, Rows(before.begin() + 24, before.end())});
  EXPECT_EQ(work, expected);
}

TEST_P(PeriodUpdaterTest, ListYearEndsBeforeTheFirstStartsAnniversary) {
  struct Case {
    std::vector<std::string> starts;
    const char* lastRow;
  };
  const Case cases[] = {
      // 2008-02-29 has the anniversary 2009-03-01.
      {{"2008-02-29", "2008-06-01", "2009-02-28"}, "2008 3 2009-02-28 2009-02-28"},
      {{"2008-12-26", "2009-06-26"}, "2008 2 2009-06-26 2009-12-25"},
      {{"2008-01-01"}, "2008 1 2008-01-01 2008-12-31"},
  };
  // The rows share one account set, so each call has to replace the work table of the one before.
  // Leftover rows would make the size differ from the number of starts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastRow);
    ASSERT_EQ(FailureText(Modify(2008, ListOf(c.starts))), "");
    const Rows work = Read("PeriodDate");
    ASSERT_EQ(work.size(), c.starts.size());
    EXPECT_EQ(work.back(), c.lastRow);
  }
}

TEST_P(PeriodUpdaterTest, ListDropsALeftoverWorkTableFirst) {
  m_set->AddCalendarYear(2009);
  {
    // The inner block gives up this connection before the updater runs, so that it cannot hold on
    // to the table that has to be dropped.
    auto connection = m_set->Open();
    connection->Execute(connection->GetDialect().CreateWorkTable());
    // 1999 is not in t_PeriodDate, so this row could only come from the old work table and would
    // show in the comparison below.
    connection->Execute(
        "INSERT INTO PeriodDate (FYear, FPeriod, FStartDate, FEndDate) VALUES (?, ?, ?, ?)",
        {int32_t{1999}, int32_t{1}, platform::Date::FromYmd(1999, 1, 1), platform::Date::FromYmd(1999, 12, 31)});
  }
  ASSERT_EQ(FailureText(Modify(2009, ListOf(MonthStarts(2009, 1)))), "");
  EXPECT_EQ(Read("PeriodDate"), YearRows(2009, MonthStarts(2009, 1), "2009-12-31"));
}

// Before the previous year's last start: the legacy refusal. Otherwise a year
// that would overlap its stored neighbours is refused naming the other year;
// a year that meets them, or leaves a gap, is taken.
TEST_P(PeriodUpdaterTest, ListRefusesAYearThatWouldOverlapAStoredNeighbour) {
  StoreYear(2008, MonthStarts(2008, 1), "2008-12-31");
  m_set->AddCalendarYear(2009);
  StoreYear(2010, MonthStarts(2010, 1), "2010-12-31");
  const Rows before = Read("t_PeriodDate");
  struct Case {
    const char* firstStart;
    int periods;  // the later ones a month apart from the first
    // 0 marks a row that must be accepted.
    int32_t number;
    const char* description;
  };
  // The last period of 2008 starts on 2008-12-01. A first start before that day gets the legacy
  // refusal with only this date as its text. A start from 2008-12-01 to 2008-12-31 falls inside
  // that period and counts as an overlap. Starting on 2009-01-02, the year would run to
  // 2010-01-01, the first day of 2010. Starting on 2009-01-01, it ends on 2009-12-31 and just
  // meets both neighbours.
  const Case cases[] = {
      {"2008-11-30", 11, platform::kErrUpdaterRefusal, "2008-12-01"},
      {"2008-12-01", 11, platform::kErrUpdaterOverlapsPrevious, "2008-12-01 2008 2008-12-31"},
      {"2008-12-31", 12, platform::kErrUpdaterOverlapsPrevious, "2008-12-31 2008 2008-12-31"},
      {"2009-01-02", 12, platform::kErrUpdaterOverlapsNext, "2010-01-01 2010 2010-01-01"},
      {"2009-01-01", 12, 0, ""},
      {"2009-01-01", 11, 0, ""},  // the last period up to the anniversary: no gap inside the year
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.firstStart) + " with " + std::to_string(c.periods) + " periods");
    std::vector<std::string> starts;
    const platform::Date first = platform::TextToDate(c.firstStart);
    // Counted from the first start each time, so a month that lacks the day, as after 2008-12-31,
    // cannot affect the months behind it.
    for (int i = 0; i < c.periods; ++i) starts.push_back(platform::DateToText(first.AddMonths(i)));
    const auto error = Modify(2009, ListOf(starts));
    if (c.number != 0) {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->Number(), c.number);
      EXPECT_EQ(error->Description(), c.description);
      // A refused edit must leave no work table. The accepted rows stand last in the table because
      // their work table stays and could still be there when a later refusal is checked.
      EXPECT_FALSE(m_set->WorkTableExists());
    } else {
      EXPECT_EQ(FailureText(error), "");
    }
    EXPECT_EQ(Read("t_PeriodDate"), before);
  }
  // Pins the value of the constant. The cast turns the unsigned literal into the negative int32_t
  // with the same bits.
  EXPECT_EQ(platform::kErrUpdaterRefusal, static_cast<int32_t>(0x800403E9u));
}

// A neighbour whose boundary date is Null (on SQLite also a text that is no
// date) cannot be compared with the year: the year is refused naming that
// neighbour and its period, and nothing is written, whether the year is
// edited or added. Without the refusal each of these would be laid out over
// the neighbour (or, edited, against a previous start never read).
TEST_P(PeriodUpdaterTest, ANeighbourWhoseBoundaryCannotBeReadRefusesTheYear) {
  struct Case {
    const char* name;
    std::vector<int> calendarYears;
    int fromApril;  // a year stored from 1 April, 0 for none
    int year;       // the year edited or added
    bool add;
    int brokenYear;
    int brokenPeriod;
    const char* column;
  };
  const Case cases[] = {
      {"the next year's first start, added", {2011}, 2009, 2010, true, 2011, 1, "FStartDate"},
      {"the next year's first start, edited", {2009, 2010, 2011}, 0, 2010, false, 2011, 1, "FStartDate"},
      {"the previous year's last end, added", {2007, 2010}, 0, 2009, true, 2007, 12, "FEndDate"},
      {"the previous year's last end, edited", {2009, 2010, 2011}, 0, 2010, false, 2009, 12, "FEndDate"},
      {"the previous year's last start, edited", {2009, 2010, 2011}, 0, 2010, false, 2009, 12, "FStartDate"},
  };
  std::vector<platform::Variant> brokenValues{platform::Variant()};
  if (GetParam() == contracts::Engine::SQLite) brokenValues.emplace_back("no date");
  for (const auto& c : cases) {
    for (const auto& broken : brokenValues) {
      SCOPED_TRACE(std::string(c.name) + (broken.IsNull() ? " (Null)" : " (no date)"));
      m_set = testing::TestAccountSet::Create(GetParam());
      m_connectString = m_set->ConnectString();
      for (int calendarYear : c.calendarYears) m_set->AddCalendarYear(calendarYear);
      if (c.fromApril != 0) {
        std::vector<std::string> starts;
        for (int i = 0; i < 12; ++i) {
          starts.push_back(platform::DateToText(platform::Date::FromYmd(c.fromApril, 4 + i, 1)));
        }
        StoreYear(c.fromApril, starts, std::to_string(c.fromApril + 1) + "-03-31");
      }
      {
        auto connection = m_set->Open();
        connection->Execute(std::string("UPDATE t_PeriodDate SET ") + c.column + " = ? WHERE FYear = ? AND FPeriod = ?",
                            {broken, int32_t{c.brokenYear}, int32_t{c.brokenPeriod}});
      }
      const auto rowsBefore = m_set->Open()->Query("SELECT FYear FROM t_PeriodDate")->RecordCount();

      std::optional<platform::Error> error;
      if (c.add) {
        int32_t year = c.year;
        try {
          PeriodUpdater().AddDate(m_connectString, year);
        } catch (const platform::Error& e) {
          error = e;
        }
      } else {
        error = Modify(c.year, ListOf(MonthStarts(c.year, 1)));
      }

      ASSERT_TRUE(error.has_value()) << "the year was taken over an unread boundary";
      EXPECT_EQ(error->Number(), platform::kErrUpdaterBoundaryUnreadable) << FailureText(error);
      ASSERT_TRUE(error->Composition().has_value());
      EXPECT_EQ(error->Composition()->values,
                (std::vector<std::string>{std::to_string(c.brokenYear), std::to_string(c.brokenPeriod)}));
      EXPECT_EQ(m_set->Open()->Query("SELECT FYear FROM t_PeriodDate")->RecordCount(), rowsBefore);
      EXPECT_FALSE(m_set->WorkTableExists());
    }
  }
}

// The neighbours are the nearest stored years, also when years between are
// missing.
TEST_P(PeriodUpdaterTest, TheNeighboursAreTheNearestStoredYears) {
  StoreYear(2007, MonthStarts(2007, 1), "2007-12-31");
  m_set->AddCalendarYear(2009);
  std::vector<std::string> starts;
  // The month runs from 12 to 23 and is meant to carry into the next year: i = 0 gives 2007-12-15
  // and i = 11 gives 2008-11-15.
  for (int i = 0; i < 12; ++i) starts.push_back(platform::DateToText(platform::Date::FromYmd(2007, 12 + i, 15)));
  // 2008 is not stored, so 2007 is the previous year for this edit. The first start lies after
  // 2007-12-01, the last start of 2007, but before its end, which makes it an overlap and not the
  // legacy refusal.
  const auto error = Modify(2009, ListOf(starts));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Number(), platform::kErrUpdaterOverlapsPrevious);
  EXPECT_EQ(error->Description(), "2007-12-15 2007 2007-12-31");
}

TEST_P(PeriodUpdaterTest, MalformedListFailsWithoutWorkTable) {
  m_set->AddCalendarYear(2009);
  // In turn: one digit short, a letter at the end, a day that does not exist, falling starts, and
  // a second start on the anniversary of the first. The last two consist of valid dates and fail
  // only when the year is laid out.
  const char* lists[] = {"2009010", "2009013x", "20090230", "2009020120090101", "2009010120100101"};
  for (const char* text : lists) {
    SCOPED_TRACE(text);
    const auto error = Modify(2009, text);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->Number(), 0);
    // Bad input must not carry the number of the legacy refusal, or a caller could not tell the
    // two apart.
    EXPECT_NE(error->Number(), platform::kErrUpdaterRefusal);
    EXPECT_FALSE(error->Description().empty());
    EXPECT_FALSE(m_set->WorkTableExists());
  }
}

TEST_P(PeriodUpdaterTest, NonWholeYearIsRefused) {
  // The empty list is valid by itself, so the year alone is refused. The table was empty before,
  // so a year rounded to 2009 or 2010 and written anyway would show as rows.
  const auto error = Modify(2009.5, "");
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Number(), platform::kErrInvalidCall);
  EXPECT_TRUE(Read("t_PeriodDate").empty());
}

// Runs each TEST_P above once for each engine in AllEngines. The engine is what GetParam returns,
// which the AddDate cases need for making their own account sets.
INSTANTIATE_TEST_SUITE_P(Engines, PeriodUpdaterTest, ::testing::ValuesIn(testing::AllEngines()),
                         testing::EngineParamName);

}  // namespace
}  // namespace ostrel::host
