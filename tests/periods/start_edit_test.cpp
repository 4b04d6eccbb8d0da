// A person's edit of a start date: the refusal of texts that are no dates,
// the previous period's end, the record of the earliest edit and the cascade
// of later start dates.
#include "periods/start_edit.h"

#include <gtest/gtest.h>

#include <functional>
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

// The start-date column of the calendar year 2009 as a year's load leaves it:
// the header in row 1, period p in row p + 1 starting on the 1st, its last day
// attached; and the edits applied to it as the dialog applies them.
class StartEditTest : public ::testing::Test {
 public:
  void LoadCalendarYear(int periods = 12) {
    column = {{"开始时间", Variant()}};
    for (int p = 1; p <= periods; ++p) {
      const testing::CalendarPeriod period = testing::CalendarPeriodOf2009(p, periods);
      column.push_back({platform::DateToText(period.start), Variant(period.end)});
    }
    record = {};
  }

  StartCell& Cell(int32_t row) { return column[static_cast<std::size_t>(row - 1)]; }

  // The edit of `row` from `before` (the cell's text when omitted) to
  // `typed`; an accepted edit is written back. Answers whether it was.
  bool Type(int32_t row, const std::string& typed, std::optional<std::string> before = std::nullopt) {
    const std::optional<StartEdit> edit = EditStart(column, row, typed, before.value_or(Cell(row).text), record);
    if (!edit) return false;
    if (edit->priorEnd) Cell(row - 1).end = Variant(*edit->priorEnd);
    record = edit->record;
    Cell(row).text = platform::DateToText(edit->newDate);
    for (std::size_t k = 0; k < edit->laterStarts.size(); ++k) {
      Cell(row + 1 + static_cast<int32_t>(k)).text = platform::DateToText(edit->laterStarts[k]);
    }
    return true;
  }

  std::vector<std::string> Starts() const {
    std::vector<std::string> starts;
    for (std::size_t r = 1; r < column.size(); ++r) starts.push_back(column[r].text);
    return starts;
  }
  std::vector<Variant> Ends() const {
    std::vector<Variant> ends;
    for (std::size_t r = 1; r < column.size(); ++r) ends.push_back(column[r].end);
    return ends;
  }

  std::vector<StartCell> column;
  EditRecord record;
};

struct CascadeCase {
  const char* name;
  int periods;
  int32_t row;
  const char* typed;
  const char* previousEnd;  // nullptr: no previous period
  RecordTexts record;
  std::vector<std::string> laterStarts;
};

TEST_F(StartEditTest, EditMovesThePreviousEndRecordsTheEditAndCascadesLaterStarts) {
  const std::vector<CascadeCase> cases = {
      {"mid-month start",
       12,
       4,
       "2009-03-15",
       "2009-03-14",
       {4, "2009-03-01", "2009-03-31", "2009-03-15", "2009-03-31"},
       {"2009-04-15", "2009-05-15", "2009-06-15", "2009-07-15", "2009-08-15", "2009-09-15", "2009-10-15", "2009-11-15",
        "2009-12-15"}},
      {"first period on the 31st moves the limit",
       12,
       2,
       "2009-01-31",
       nullptr,
       {2, "2009-01-01", "2009-01-31", "2009-01-31", "2009-01-31"},
       {"2009-03-01", "2009-03-31", "2009-05-01", "2009-05-31", "2009-07-01", "2009-07-31", "2009-08-31", "2009-10-01",
        "2009-10-31", "2009-12-01", "2009-12-31"}},
      {"start on the 30th follows month ends",
       12,
       5,
       "2009-04-30",
       "2009-04-29",
       {5, "2009-04-01", "2009-04-30", "2009-04-30", "2009-04-30"},
       {"2009-05-30", "2009-06-30", "2009-07-30", "2009-08-30", "2009-09-30", "2009-10-30", "2009-11-30",
        "2009-12-30"}},
      {"start on the 28th keeps the day",
       12,
       2,
       "2009-01-28",
       nullptr,
       {2, "2009-01-01", "2009-01-31", "2009-01-28", "2009-01-31"},
       {"2009-02-28", "2009-03-28", "2009-04-28", "2009-05-28", "2009-06-28", "2009-07-28", "2009-08-28", "2009-09-28",
        "2009-10-28", "2009-11-28", "2009-12-28"}},
      {"start on the 29th is the first day to follow month ends: a short February gives the 1st of March",
       12,
       2,
       "2009-01-29",
       nullptr,
       {2, "2009-01-01", "2009-01-31", "2009-01-29", "2009-01-31"},
       {"2009-03-01", "2009-03-29", "2009-04-29", "2009-05-29", "2009-06-29", "2009-07-29", "2009-08-29", "2009-09-29",
        "2009-10-29", "2009-11-29", "2009-12-29"}},
      {"thirteenth period clamped before the anniversary",
       13,
       3,
       "2009-02-05",
       "2009-02-04",
       {3, "2009-02-01", "2009-02-28", "2009-02-05", "2009-02-28"},
       {"2009-03-05", "2009-04-05", "2009-05-05", "2009-06-05", "2009-07-05", "2009-08-05", "2009-09-05", "2009-10-05",
        "2009-11-05", "2009-12-05", "2009-12-31"}},
      {"late start clamps the trailing periods to the day before the anniversary",
       12,
       4,
       "2009-11-01",
       "2009-10-31",
       {4, "2009-03-01", "2009-03-31", "2009-11-01", "2009-03-31"},
       {"2009-12-01", "2009-12-31", "2009-12-31", "2009-12-31", "2009-12-31", "2009-12-31", "2009-12-31", "2009-12-31",
        "2009-12-31"}},
      {"last period moves only the previous end",
       12,
       13,
       "2009-12-20",
       "2009-12-19",
       {13, "2009-12-01", "2009-12-31", "2009-12-20", "2009-12-31"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadCalendarYear(c.periods);
    const std::vector<Variant> endsBefore = Ends();

    ASSERT_TRUE(Type(c.row, c.typed));

    EXPECT_EQ(Cell(c.row).text, c.typed);
    const std::vector<std::string> starts = Starts();
    const std::vector<std::string> later(starts.begin() + (c.row - 1), starts.end());
    EXPECT_EQ(later, c.laterStarts);
    ExpectRecord(record, c.record);
    // Only the previous period's end moves.
    std::vector<Variant> expectedEnds = endsBefore;
    if (c.previousEnd) expectedEnds[c.row - 3] = Variant(D(c.previousEnd));
    EXPECT_EQ(Ends(), expectedEnds);
  }
}

TEST_F(StartEditTest, RecordFollowsTheEarliestEditOnly) {
  LoadCalendarYear();
  struct Step {
    int32_t row;
    const char* typed;
    RecordTexts record;
  };
  const std::vector<Step> steps = {
      {6, "2009-05-10", {6, "2009-05-01", "2009-05-31", "2009-05-10", "2009-05-31"}},
      {4, "2009-03-05", {4, "2009-03-01", "2009-03-31", "2009-03-05", "2009-03-31"}},
      // A later row leaves the record alone.
      {8, "2009-07-20", {4, "2009-03-01", "2009-03-31", "2009-03-05", "2009-03-31"}},
      // The row after the recorded one moves the recorded period's new end.
      {5, "2009-04-10", {4, "2009-03-01", "2009-03-31", "2009-03-05", "2009-04-09"}},
      // The same row again records afresh, starting from the first edit's date.
      {4, "2009-03-08", {4, "2009-03-05", "2009-04-09", "2009-03-08", "2009-04-09"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string("row ") + std::to_string(step.row) + " := " + step.typed);
    ASSERT_TRUE(Type(step.row, step.typed));
    ExpectRecord(record, step.record);
  }
}

TEST_F(StartEditTest, UnchangedDateRecomputesLaterStartsWithoutRecording) {
  LoadCalendarYear();
  ASSERT_TRUE(Type(8, "2009-07-20"));  // row 8 and later now start on the 20th
  record = {};
  const std::vector<Variant> ends = Ends();

  ASSERT_TRUE(Type(4, "2009-3-1"));  // the same date in another text form

  EXPECT_EQ(record.changedRow, 0);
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
    EXPECT_FALSE(EditStart(column, 6, text, Cell(6).text, record));
  }
}

TEST_F(StartEditTest, TimeTypedWithTheDateIsDropped) {
  LoadCalendarYear();
  const std::optional<StartEdit> edit = EditStart(column, 4, "2009-03-15 10:30", Cell(4).text, record);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->newDate, D("2009-03-15"));
  EXPECT_FALSE(edit->newDate.HasTime());
  ASSERT_FALSE(edit->laterStarts.empty());
  EXPECT_EQ(edit->laterStarts.front(), D("2009-04-15"));
  EXPECT_EQ(edit->priorEnd, D("2009-03-14"));
  EXPECT_FALSE(edit->record.newBegin.HasTime());
  EXPECT_EQ(edit->record.newBegin, D("2009-03-15"));
}

// Values the edit depends on besides the typed text: when one of them is no
// date the edit is refused as a whole, nothing is half done.
TEST_F(StartEditTest, EditRefusedWhenAValueItDependsOnIsNoDate) {
  struct Case {
    const char* name;
    std::function<void(StartEditTest&)> spoil;
    std::string before;  // the text when the edit began
  };
  const std::vector<Case> cases = {
      {"first period's text", [](StartEditTest& t) { t.Cell(2).text = "not a date"; }, "2009-05-01"},
      {"end date of the edited period", [](StartEditTest& t) { t.Cell(6).end = Variant("garbage"); }, "2009-05-01"},
      {"end date that is Null", [](StartEditTest& t) { t.Cell(6).end = Variant::Null(); }, "2009-05-01"},
      {"text when the edit began", [](StartEditTest&) {}, "???"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadCalendarYear();
    c.spoil(*this);
    EXPECT_FALSE(EditStart(column, 6, "2009-05-10", c.before, record));
  }
}

TEST_F(StartEditTest, CascadePastTheLastDayADateHoldsIsRefused) {
  column = {{"开始时间", Variant()}};
  for (int p = 1; p <= 12; ++p) column.push_back({platform::DateToText(Date::FromYmd(9999, p, 1)), Variant()});
  EXPECT_FALSE(EditStart(column, 2, "9999-02-01", Cell(2).text, record)) << "period 12 would start on 10000-01-01";
  const std::optional<StartEdit> within = EditStart(column, 12, "9999-11-20", Cell(12).text, record);
  ASSERT_TRUE(within);
  EXPECT_EQ(within->laterStarts, std::vector<Date>{D("9999-12-20")});
}

// A row a layout change added carries no end date; it stays editable and the
// record takes the zero date for its old end.
TEST_F(StartEditTest, RowWithoutEndDateStaysEditable) {
  LoadCalendarYear(13);
  Cell(14).end = Variant();
  ASSERT_TRUE(Type(14, "2009-12-28"));

  EXPECT_EQ(Cell(14).text, "2009-12-28");
  EXPECT_EQ(record.changedRow, 14);
  EXPECT_EQ(record.oldEnd, Date());
  EXPECT_EQ(Cell(13).end, Variant(D("2009-12-27")));
}

}  // namespace
}  // namespace ostrel::periods
