// Editing start dates in the grid: the refusal of texts that are no dates, the
// previous period's end, the record of the earliest edit and the cascade of
// later start dates.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "platform/date.h"
#include "platform/period_grid.h"
#include "platform/variant.h"

namespace ostrel::dialog {
namespace {

using platform::Date;
using platform::Variant;

Date D(const char* text) {
  return platform::TextToDate(text);
}

struct EditRecord {
  int32_t row = 0;
  std::string oldBegin;
  std::string oldEnd;
  std::string newBegin;
  std::string newEnd;
};

// The dialog with the calendar year 2009 in its grid as a year's load leaves
// it: period p in row p + 1, starting on the 1st, its last day attached.
class EditingTest : public ::testing::Test {
 protected:
  void LoadCalendarYear(int periods = 12) {
    auto& qr = form.qr;
    qr.SetRowCount(periods + 1);
    qr.Cell(1, 1).SetCellText("会计期间");
    qr.Cell(1, 2).SetCellText("开始时间");
    for (int p = 1; p <= periods; ++p) {
      const Date start = p <= 12 ? Date::FromYmd(2009, p, 1) : Date::FromYmd(2009, 12, 31);
      Date end = p < 12 ? Date::FromYmd(2009, p + 1, 0) : Date::FromYmd(2009, 12, 31);
      if (p == 12 && periods > 12) end = Date::FromYmd(2009, 12, 30);
      qr.Cell(p + 1, 1).SetCellText(static_cast<int64_t>(p));
      qr.Cell(p + 1, 2).SetCellText(start);
      qr.Cell(p + 1, 2).SetCellData(Variant(end));
    }
  }

  // What a person does: start editing the cell, type, leave the cell.
  void Type(int32_t row, const std::string& text) {
    ASSERT_TRUE(form.qr.BeginEdit(row, 2)) << "row " << row;
    form.qr.TypeText(text);
    form.qr.EndEdit();
    ASSERT_FALSE(form.qr.IsEditing());
  }

  std::vector<std::string> Starts() {
    std::vector<std::string> starts;
    for (int32_t r = 2; r <= form.qr.RowCount(); ++r) starts.push_back(form.qr.Cell(r, 2).CellText());
    return starts;
  }
  std::vector<Variant> Ends() {
    std::vector<Variant> ends;
    for (int32_t r = 2; r <= form.qr.RowCount(); ++r) ends.push_back(form.qr.Cell(r, 2).CellData());
    return ends;
  }
  EditRecord Record() const {
    return {form.m_lChangedRow, platform::DateToText(form.m_dtOldBegin), platform::DateToText(form.m_dtOldEnd),
            platform::DateToText(form.m_dtNewBegin), platform::DateToText(form.m_dtNewEnd)};
  }
  void ExpectRecord(const EditRecord& expected) const {
    const EditRecord actual = Record();
    EXPECT_EQ(actual.row, expected.row);
    EXPECT_EQ(actual.oldBegin, expected.oldBegin);
    EXPECT_EQ(actual.oldEnd, expected.oldEnd);
    EXPECT_EQ(actual.newBegin, expected.newBegin);
    EXPECT_EQ(actual.newEnd, expected.newEnd);
  }

  frmFiscal form;
};

struct CascadeCase {
  const char* name;
  int periods;
  int32_t row;
  const char* typed;
  const char* previousEnd;  // nullptr: no previous period
  EditRecord record;
  std::vector<std::string> laterStarts;
};

TEST_F(EditingTest, EditMovesThePreviousEndRecordsTheEditAndCascadesLaterStarts) {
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
    form.m_lChangedRow = 0;
    form.m_dtOldBegin = form.m_dtOldEnd = form.m_dtNewBegin = form.m_dtNewEnd = Date();
    LoadCalendarYear(c.periods);
    const std::vector<Variant> endsBefore = Ends();

    Type(c.row, c.typed);

    EXPECT_EQ(form.qr.Cell(c.row, 2).CellText(), c.typed);
    const std::vector<std::string> starts = Starts();
    const std::vector<std::string> later(starts.begin() + (c.row - 1), starts.end());
    EXPECT_EQ(later, c.laterStarts);
    ExpectRecord(c.record);
    // Only the previous period's end moves.
    std::vector<Variant> expectedEnds = endsBefore;
    if (c.previousEnd) expectedEnds[c.row - 3] = Variant(D(c.previousEnd));
    EXPECT_EQ(Ends(), expectedEnds);
  }
}

TEST_F(EditingTest, RecordFollowsTheEarliestEditOnly) {
  LoadCalendarYear();
  struct Step {
    int32_t row;
    const char* typed;
    EditRecord record;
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
    Type(step.row, step.typed);
    ExpectRecord(step.record);
  }
}

TEST_F(EditingTest, UnchangedDateRecomputesLaterStartsWithoutRecording) {
  LoadCalendarYear();
  Type(8, "2009-07-20");  // row 8 and later now start on the 20th
  form.m_lChangedRow = 0;
  const std::vector<Variant> ends = Ends();

  Type(4, "2009-3-1");  // the same date in another text form

  EXPECT_EQ(form.m_lChangedRow, 0);
  EXPECT_EQ(Ends(), ends);
  EXPECT_EQ(Starts(), (std::vector<std::string>{"2009-01-01", "2009-02-01", "2009-03-01", "2009-04-01", "2009-05-01",
                                                "2009-06-01", "2009-07-01", "2009-08-01", "2009-09-01", "2009-10-01",
                                                "2009-11-01", "2009-12-01"}));
}

TEST_F(EditingTest, TextsThatAreNoDatesAreRefusedAndChangeNothing) {
  const std::vector<std::string> texts = {"abc",        "",           "  ",          "09-03-15",   "20090-03-15",
                                          "2009-02-29", "2009-13-01", "2009-03-15x", "15.03.2009", "2009-3"};
  for (const auto& text : texts) {
    SCOPED_TRACE("typed \"" + text + "\"");
    LoadCalendarYear();
    form.m_lChangedRow = 0;
    const auto starts = Starts();
    const auto ends = Ends();

    Type(6, text);

    EXPECT_EQ(form.qr.Editor().EditText(), "2009-05-01");
    EXPECT_EQ(Starts(), starts);
    EXPECT_EQ(Ends(), ends);
    EXPECT_EQ(form.m_lChangedRow, 0);
  }
}

TEST_F(EditingTest, TimeTypedWithTheDateIsDropped) {
  LoadCalendarYear();
  Type(4, "2009-03-15 10:30");

  EXPECT_EQ(form.qr.Cell(4, 2).CellText(), "2009-03-15");
  EXPECT_EQ(form.qr.Cell(5, 2).CellText(), "2009-04-15");
  EXPECT_EQ(form.qr.Cell(3, 2).CellData(), Variant(D("2009-03-14")));
  EXPECT_FALSE(form.m_dtNewBegin.HasTime());
  EXPECT_EQ(form.m_dtNewBegin, D("2009-03-15"));
}

// Values the handler converts besides the typed text: when one of them is no
// date the edit is refused as a whole, nothing is half done.
TEST_F(EditingTest, EditRefusedWhenAValueItDependsOnIsNoDate) {
  struct Case {
    const char* name;
    int32_t row;
    std::function<void(frmFiscal&)> spoil;
  };
  const std::vector<Case> cases = {
      {"first period's text", 6, [](frmFiscal& f) { f.qr.Cell(2, 2).SetCellText("not a date"); }},
      {"end date of the edited period", 6, [](frmFiscal& f) { f.qr.Cell(6, 2).SetCellData(Variant("garbage")); }},
      {"end date that is Null", 6, [](frmFiscal& f) { f.qr.Cell(6, 2).SetCellData(Variant::Null()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadCalendarYear();
    form.m_lChangedRow = 0;
    c.spoil(form);
    const auto starts = Starts();
    const auto ends = Ends();

    Type(c.row, "2009-05-10");

    EXPECT_EQ(Starts(), starts);
    EXPECT_EQ(Ends(), ends);
    EXPECT_EQ(form.m_lChangedRow, 0);
  }
}

TEST_F(EditingTest, TagThatIsNoDateRefusesTheEdit) {
  LoadCalendarYear();
  ASSERT_TRUE(form.qr.BeginEdit(6, 2));
  form.qr.SetTag("???");
  form.qr.TypeText("2009-05-10");
  const auto ends = Ends();
  form.qr.EndEdit();

  EXPECT_EQ(form.qr.Editor().EditText(), "???");
  EXPECT_EQ(form.qr.Cell(7, 2).CellText(), "2009-06-01");
  EXPECT_EQ(Ends(), ends);
  EXPECT_EQ(form.m_lChangedRow, 0);
}

// A row a layout change added carries no end date; it stays editable and the
// record takes the zero date for its old end.
TEST_F(EditingTest, RowWithoutEndDateStaysEditable) {
  LoadCalendarYear(13);
  form.qr.Cell(14, 2).SetCellData(Variant());
  Type(14, "2009-12-28");

  EXPECT_EQ(form.qr.Cell(14, 2).CellText(), "2009-12-28");
  EXPECT_EQ(form.m_lChangedRow, 14);
  EXPECT_EQ(form.m_dtOldEnd, Date());
  EXPECT_EQ(form.qr.Cell(13, 2).CellData(), Variant(D("2009-12-27")));
}

TEST_F(EditingTest, NotificationsFromOtherSourcesOrCodesAreIgnored) {
  LoadCalendarYear();
  form.qr.SetTag("untouched");
  form.qr_CellEvent(platform::kCellEditStart, 4, 2, 0);
  EXPECT_EQ(form.qr.Tag(), "untouched");
  form.qr_CellEvent(2, 4, 2, platform::kSourceUser);
  form.qr_CellEvent(platform::kCellEditEnd, 4, 2, 2);
  EXPECT_EQ(form.qr.Tag(), "untouched");
  EXPECT_EQ(form.qr.Cell(5, 2).CellText(), "2009-04-01");
  EXPECT_EQ(form.m_lChangedRow, 0);
}

}  // namespace
}  // namespace ostrel::dialog
