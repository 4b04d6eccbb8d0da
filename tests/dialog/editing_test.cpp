// Editing start dates in the grid: the dialog hands a person's edit to the
// period engine with the year shown and writes the engine's answer to the
// cells and the edit record, or puts the editor back. The rules themselves
// (the cascade, the record, the refusals) are tested against the engine
// (tests/periods/start_edit_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/date.h"
#include "platform/period_grid.h"
#include "platform/variant.h"
#include "support/edit_records.h"

namespace ostrel::testing {
namespace {

using platform::Variant;

// The calendar year 2009 of an open ledger, shown with calendar months off so
// that every start date can be edited: period p in row p + 1, starting on the
// 1st, its last day attached.
class EditingTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    set->AddCalendarYear(2009);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "Closed", "0");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickCheck());
    ASSERT_EQ(form->chkMonth.Value(), 0);
  }

  std::vector<Variant> Ends() {
    std::vector<Variant> ends;
    for (int32_t r = 2; r <= form->qr.RowCount(); ++r) ends.push_back(form->qr.Cell(r, 2).CellData());
    return ends;
  }
};

// The engine's answer reaches the grid: the edited start, the previous
// period's end and no other, the later starts, and the record by period.
TEST_F(EditingTest, AnAcceptedEditIsWrittenToTheCellsAndTheRecord) {
  const std::vector<Variant> endsBefore = Ends();

  ASSERT_TRUE(EditCell(6, "2009-05-20"));

  EXPECT_EQ(GridDates(), (std::vector<std::string>{"2009-01-01", "2009-02-01", "2009-03-01", "2009-04-01", "2009-05-20",
                                                   "2009-06-20", "2009-07-20", "2009-08-20", "2009-09-20", "2009-10-20",
                                                   "2009-11-20", "2009-12-20"}));
  std::vector<Variant> expectedEnds = endsBefore;
  expectedEnds[3] = Variant(D("2009-05-19"));
  EXPECT_EQ(Ends(), expectedEnds);
  ExpectRecord(form->CurrentEditRecord(), {5, "2009-05-01", "2009-05-31", "2009-05-20", "2009-05-31"});
  EXPECT_TRUE(form->HasUnsavedDates());
}

// A refusal changes nothing but the editor, which shows the text the cell
// held when the edit began.
TEST_F(EditingTest, ARefusedEditPutsTheEditorBackAndChangesNothing) {
  for (const char* typed : {"abc", "", "2009-02-30"}) {
    SCOPED_TRACE(std::string("typed \"") + typed + "\"");
    const std::vector<std::string> starts = GridDates();
    const std::vector<Variant> ends = Ends();

    ASSERT_TRUE(EditCell(6, typed));

    EXPECT_EQ(form->qr.Editor().EditText(), "2009-05-01");
    EXPECT_EQ(GridDates(), starts);
    EXPECT_EQ(Ends(), ends);
    EXPECT_EQ(form->CurrentEditRecord().period, 0);
    EXPECT_FALSE(form->HasUnsavedDates());
  }
}

// The grid's tag carries the cell's text from the start of the edit to its
// end: it, not the cell, is the text the edit began with.
TEST_F(EditingTest, TagThatIsNoDateRefusesTheEdit) {
  ASSERT_TRUE(form->qr.BeginEdit(6, 2));
  form->qr.SetTag("???");
  form->qr.TypeText("2009-05-10");
  const auto ends = Ends();
  form->qr.EndEdit();

  EXPECT_EQ(form->qr.Editor().EditText(), "???");
  EXPECT_EQ(form->qr.Cell(7, 2).CellText(), "2009-06-01");
  EXPECT_EQ(Ends(), ends);
  EXPECT_EQ(form->CurrentEditRecord().period, 0);
}

TEST_F(EditingTest, NotificationsFromOtherSourcesOrCodesAreIgnored) {
  form->qr.SetTag("untouched");
  form->qr_CellEvent(platform::kCellEditStart, 4, 2, 0);
  EXPECT_EQ(form->qr.Tag(), "untouched");
  form->qr_CellEvent(2, 4, 2, platform::kSourceUser);
  form->qr_CellEvent(platform::kCellEditEnd, 4, 2, 2);
  EXPECT_EQ(form->qr.Tag(), "untouched");
  EXPECT_EQ(form->qr.Cell(5, 2).CellText(), "2009-04-01");
  EXPECT_EQ(form->CurrentEditRecord().period, 0);
}

// The cells show the year; what the dialog decides comes from the year, not
// from what a cell holds: a text written into a cell behind the dialog's back
// is no unsaved change, and the cascade's limit stays the first period's
// start as loaded.
TEST_F(EditingTest, TheCellsAreNotReadBack) {
  form->qr.Cell(2, 2).SetCellText("not a date");
  form->qr.Cell(3, 2).SetCellText("2009-02-10");
  EXPECT_FALSE(form->HasUnsavedDates());

  ASSERT_TRUE(EditCell(4, "2009-11-01"));
  const std::vector<std::string> dates = GridDates();
  EXPECT_EQ(dates.back(), "2009-12-31");  // the day before 2010-01-01
  ExpectRecord(form->CurrentEditRecord(), {3, "2009-03-01", "2009-03-31", "2009-11-01", "2009-03-31"});
}

}  // namespace
}  // namespace ostrel::testing
