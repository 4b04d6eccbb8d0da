// Editing start dates in the grid: the dialog hands a person's edit to the
// period engine and writes its answer to the cells and the edit record, or puts
// the editor back. The rules themselves are tested against the engine
// (tests/periods/start_edit_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "periods/start_edit.h"
#include "platform/date.h"
#include "platform/period_grid.h"
#include "platform/variant.h"
#include "support/edit_records.h"

namespace ostrel::dialog {
namespace {

using platform::Date;
using platform::Variant;
using testing::D;
using EditRecord = testing::RecordTexts;

// The dialog with the calendar year 2009 in its grid as a year's load leaves
// it: period p in row p + 1, starting on the 1st, its last day attached.
class EditedGrid {
 public:
  void LoadCalendarYear(int periods = 12) {
    auto& qr = form.qr;
    qr.SetRowCount(periods + 1);
    qr.Cell(1, 1).SetCellText("会计期间");
    qr.Cell(1, 2).SetCellText("开始时间");
    for (int p = 1; p <= periods; ++p) {
      const testing::CalendarPeriod period = testing::CalendarPeriodOf2009(p, periods);
      qr.Cell(p + 1, 1).SetCellText(static_cast<int64_t>(p));
      qr.Cell(p + 1, 2).SetCellText(period.start);
      qr.Cell(p + 1, 2).SetCellData(Variant(period.end));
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
  void ExpectRecord(const EditRecord& expected) const { testing::ExpectRecord(form.CurrentEditRecord(), expected); }

  frmFiscal form;
};

class EditingTest : public ::testing::Test, public EditedGrid {};

// The engine's answer reaches the grid: the edited start, the previous
// period's end (none before the first period), the later starts and the
// record.
TEST(EditingAdapterTest, AnAcceptedEditIsWrittenToTheCellsAndTheRecord) {
  struct Case {
    const char* name;
    int32_t row;
    const char* typed;
    const char* previousEnd;  // nullptr: no previous period
    EditRecord record;
    std::vector<std::string> laterStarts;
  };
  const std::vector<Case> cases = {
      {"mid-month start",
       6,
       "2009-05-20",
       "2009-05-19",
       {6, "2009-05-01", "2009-05-31", "2009-05-20", "2009-05-31"},
       {"2009-06-20", "2009-07-20", "2009-08-20", "2009-09-20", "2009-10-20", "2009-11-20", "2009-12-20"}},
      {"first period",
       2,
       "2009-01-10",
       nullptr,
       {2, "2009-01-01", "2009-01-31", "2009-01-10", "2009-01-31"},
       {"2009-02-10", "2009-03-10", "2009-04-10", "2009-05-10", "2009-06-10", "2009-07-10", "2009-08-10", "2009-09-10",
        "2009-10-10", "2009-11-10", "2009-12-10"}},
      {"last period moves only the previous end",
       13,
       "2009-12-05",
       "2009-12-04",
       {13, "2009-12-01", "2009-12-31", "2009-12-05", "2009-12-31"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditedGrid t;
    t.LoadCalendarYear();
    const std::vector<Variant> endsBefore = t.Ends();

    t.Type(c.row, c.typed);

    EXPECT_EQ(t.form.qr.Cell(c.row, 2).CellText(), c.typed);
    const std::vector<std::string> starts = t.Starts();
    const std::vector<std::string> later(starts.begin() + (c.row - 1), starts.end());
    EXPECT_EQ(later, c.laterStarts);
    t.ExpectRecord(c.record);
    // Only the previous period's end moves.
    std::vector<Variant> expectedEnds = endsBefore;
    if (c.previousEnd) expectedEnds[c.row - 3] = Variant(D(c.previousEnd));
    EXPECT_EQ(t.Ends(), expectedEnds);
  }
}

TEST_F(EditingTest, ARecordedEditStaysAcrossLaterEdits) {
  LoadCalendarYear();
  Type(6, "2009-05-10");
  Type(8, "2009-07-20");  // a later row leaves the record alone
  ExpectRecord({6, "2009-05-01", "2009-05-31", "2009-05-10", "2009-05-31"});
}

TEST_F(EditingTest, ARefusedEditPutsTheEditorBackAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(frmFiscal&)> spoil;
    const char* typed;
    const char* editorAfter;
  };
  const std::vector<Case> cases = {
      {"a text that is no date", [](frmFiscal&) {}, "abc", "2009-05-01"},
      {"an empty text", [](frmFiscal&) {}, "", "2009-05-01"},
      {"the first period's text is no date", [](frmFiscal& f) { f.qr.Cell(2, 2).SetCellText("not a date"); },
       "2009-05-10", "2009-05-01"},
      {"the end date of the edited period is Null", [](frmFiscal& f) { f.qr.Cell(6, 2).SetCellData(Variant::Null()); },
       "2009-05-10", "2009-05-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditedGrid t;
    t.LoadCalendarYear();
    c.spoil(t.form);
    const auto starts = t.Starts();
    const auto ends = t.Ends();

    t.Type(6, c.typed);

    EXPECT_EQ(t.form.qr.Editor().EditText(), c.editorAfter);
    EXPECT_EQ(t.Starts(), starts);
    EXPECT_EQ(t.Ends(), ends);
    EXPECT_EQ(t.form.CurrentEditRecord().changedRow, 0);
  }
}

TEST_F(EditingTest, TimeTypedWithTheDateIsDropped) {
  LoadCalendarYear();
  Type(4, "2009-03-15 10:30");

  EXPECT_EQ(form.qr.Cell(4, 2).CellText(), "2009-03-15");
  EXPECT_EQ(form.qr.Cell(5, 2).CellText(), "2009-04-15");
  EXPECT_EQ(form.qr.Cell(3, 2).CellData(), Variant(D("2009-03-14")));
  EXPECT_FALSE(form.CurrentEditRecord().newBegin.HasTime());
  EXPECT_EQ(form.CurrentEditRecord().newBegin, D("2009-03-15"));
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
  EXPECT_EQ(form.CurrentEditRecord().changedRow, 0);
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
  EXPECT_EQ(form.CurrentEditRecord().changedRow, 0);
}

}  // namespace
}  // namespace ostrel::dialog
