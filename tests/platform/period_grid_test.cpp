#include "platform/period_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/error.h"
#include "platform/variant.h"
#include "support/error_number.h"

namespace ostrel::platform {
namespace {

using platform::Date;
using platform::Variant;

using ::ostrel::testing::ErrorNumberOf;

// A grid of one calendar year in 12 periods, as a load leaves it.
struct YearGrid : ::testing::Test {
  PeriodGrid qr{"qr"};

  void SetUp() override {
    // One header row plus twelve periods, so row r holds period r - 1.
    qr.SetRowCount(13);
    qr.Cell(1, 1).SetCellText("会计期间");
    qr.Cell(1, 2).SetCellText("开始时间");
    for (int32_t r = 2; r <= 13; ++r) {
      qr.Cell(r, 1).SetCellText(int64_t{r - 1});
      qr.Cell(r, 2).SetCellText(Date::FromYmd(2009, r - 1, 1));
      // The text holds the first day of the period and the data its last. Day 0 of month r is the
      // last day of month r - 1: row 2 gives 31 January, and row 13 gives day 0 of month 13, which
      // is 31 December.
      qr.Cell(r, 2).SetCellData(Date::FromYmd(2009, r, 0));
      qr.Cell(r, 2).SetCellMarked(true);
    }
  }
};

TEST_F(YearGrid, ChangingRowCountKeepsEveryRemainingCell) {
  // Marks one cell differently from its neighbours, so that a resize which lost or shifted
  // attributes would show.
  qr.Cell(4, 2).SetCellLocked(true);
  qr.SetRowCount(20);
  ASSERT_EQ(qr.RowCount(), 20);
  EXPECT_EQ(qr.Cell(1, 2).CellText(), "开始时间");
  EXPECT_EQ(qr.Cell(13, 1).CellText(), "12");
  EXPECT_EQ(qr.Cell(13, 2).CellText(), "2009-12-01");
  EXPECT_EQ(qr.Cell(13, 2).CellData(), Variant(Date::FromYmd(2009, 12, 31)));
  EXPECT_TRUE(qr.Cell(13, 2).CellMarked());
  EXPECT_TRUE(qr.Cell(4, 2).CellLocked());
  // New rows start blank and editable.
  EXPECT_EQ(qr.Cell(20, 2).CellText(), "");
  EXPECT_TRUE(qr.Cell(20, 2).CellData().IsEmpty());
  EXPECT_FALSE(qr.Cell(20, 2).CellLocked());
  EXPECT_FALSE(qr.Cell(20, 2).CellMarked());

  // Row 5 is now the last one and holds period 4, April.
  qr.SetRowCount(5);
  EXPECT_EQ(qr.Cell(5, 2).CellText(), "2009-04-01");
  EXPECT_EQ(qr.Cell(5, 2).CellData(), Variant(Date::FromYmd(2009, 4, 30)));
  EXPECT_TRUE(qr.Cell(4, 2).CellLocked());
  EXPECT_EQ(ErrorNumberOf([&] { qr.Cell(6, 2); }), platform::kErrSubscript);

  // Rows removed and added again come back empty, not with their old cells.
  qr.SetRowCount(7);
  EXPECT_EQ(qr.Cell(6, 2).CellText(), "");
  EXPECT_TRUE(qr.Cell(6, 2).CellData().IsEmpty());
  EXPECT_FALSE(qr.Cell(6, 2).CellMarked());
}

TEST_F(YearGrid, OutOfRangeFailsWithSubscriptError) {
  struct Case {
    const char* what;
    std::function<void()> call;
    int32_t number;
  };
  // Taken while the grid has 13 rows; the last two cases use it after its row has gone.
  GridCell lastRow = qr.Cell(13, 2);
  // Order matters: the removed-row case shrinks the grid to two rows, and the case after it relies
  // on that. A bad index gives the subscript error, while a negative row count is an invalid call.
  const std::vector<Case> cases = {
      {"row 0", [&] { qr.Cell(0, 1); }, platform::kErrSubscript},
      {"row past the end", [&] { qr.Cell(14, 1); }, platform::kErrSubscript},
      {"column 0", [&] { qr.Cell(2, 0); }, platform::kErrSubscript},
      {"column 3", [&] { qr.Cell(2, 3); }, platform::kErrSubscript},
      {"negative row", [&] { qr.Cell(-1, 2); }, platform::kErrSubscript},
      {"ColWidth(0)", [&] { qr.ColWidth(0); }, platform::kErrSubscript},
      {"SetColWidth(3)", [&] { qr.SetColWidth(3, 100.0f); }, platform::kErrSubscript},
      {"option item -1", [&] { qr.Option(-1); }, platform::kErrSubscript},
      {"negative row count", [&] { qr.SetRowCount(-1); }, platform::kErrInvalidCall},
      {"cell handle of a removed row",
       [&] {
         // The handle itself stays usable as an object; the range is checked again when it is read
         // or written.
         qr.SetRowCount(2);
         lastRow.CellText();
       },
       platform::kErrSubscript},
      {"writing through it", [&] { lastRow.SetCellText("x"); }, platform::kErrSubscript},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorNumberOf(c.call), c.number);
  }
}

TEST(PeriodGrid, CellTextReadsBackWhatWasWritten) {
  PeriodGrid qr{"qr"};
  qr.SetRowCount(2);
  GridCell cell = qr.Cell(2, 2);
  struct Case {
    const char* what;
    std::function<void()> write;
    std::string text;
  };
  // Dates and numbers are turned into text on writing, and a date's midnight time is dropped. A
  // Null field becomes blank text rather than an error.
  const std::vector<Case> cases = {
      {"text", [&] { cell.SetCellText("2009-03-15"); }, "2009-03-15"},
      {"a date", [&] { cell.SetCellText(Date::FromYmd(2009, 3, 15)); }, "2009-03-15"},
      {"a date with a time", [&] { cell.SetCellText(Date::FromYmdHms(2009, 3, 15, 8, 5, 0)); }, "2009-03-15 8:05:00"},
      {"a whole number", [&] { cell.SetCellText(int64_t{12}); }, "12"},
      {"a field holding a number", [&] { cell.SetCellText(Variant(int32_t{13})); }, "13"},
      {"a field holding a date", [&] { cell.SetCellText(Variant(Date::FromYmd(2010, 1, 1))); }, "2010-01-01"},
      {"a field holding text", [&] { cell.SetCellText(Variant("abc")); }, "abc"},
      {"a Null field", [&] { cell.SetCellText(Variant::Null()); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives the cell a known old value, so the Null case proves that the write clears it.
    cell.SetCellText("before");
    c.write();
    EXPECT_EQ(cell.CellText(), c.text);
  }
  // The dialog turns the text back into the date it wrote.
  cell.SetCellText(Date::FromYmd(2008, 2, 29));
  // Works because the cell stores dates in a form that TextToDate accepts.
  EXPECT_EQ(platform::TextToDate(cell.CellText()), Date::FromYmd(2008, 2, 29));
}

TEST(PeriodGrid, EveryChangeByCodeNotifiesTheView) {
  PeriodGrid qr{"qr"};
  qr.SetRowCount(3);
  int notified = 0;
  // Attached after the first SetRowCount, so the counter starts from a grid that is already set
  // up.
  qr.SetObserver([&](platform::Control&) { ++notified; });
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"RowCount", [&] { qr.SetRowCount(4); }},
      {"ColWidth", [&] { qr.SetColWidth(1, 1950.0f); }},
      {"CellText", [&] { qr.Cell(2, 2).SetCellText("2009-01-01"); }},
      {"CellData", [&] { qr.Cell(2, 2).SetCellData(Date::FromYmd(2009, 1, 31)); }},
      {"CellLocked", [&] { qr.Cell(2, 2).SetCellLocked(true); }},
      {"CellMarked", [&] { qr.Cell(2, 2).SetCellMarked(true); }},
      {"Option", [&] { qr.SetOption(3, 4); }},
      {"Enabled", [&] { qr.SetEnabled(false); }},
      {"SetFocus", [&] { qr.SetFocus(); }},
      {"EditText", [&] { qr.Editor().SetEditText("x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int before = notified;
    c.change();
    // Requires at least one notification, not exactly one, so a change may notify more than once.
    EXPECT_GT(notified, before);
  }
  EXPECT_EQ(qr.Option(3), 4);
  EXPECT_EQ(qr.Option(2), 0);
  EXPECT_FLOAT_EQ(qr.ColWidth(1), 1950.0f);
  // The table disabled the grid before calling SetFocus, so this also shows that code can focus a
  // disabled grid.
  EXPECT_TRUE(qr.HasFocus());
}

// What a CellEvent handler saw, call by call.
struct Seen {
  int32_t code;
  int32_t row;
  int32_t col;
  int32_t source;
  // Both texts are copied during the event, because the cell may change as soon as the handler
  // returns.
  std::string cellText;
  std::string editText;
};

struct EditFlow : YearGrid {
  std::vector<Seen> seen;
  // Optional per-test reaction; the handler skips it while empty, since calling an empty
  // std::function throws.
  std::function<void(int32_t code, int32_t row, int32_t col)> react;

  void SetUp() override {
    YearGrid::SetUp();
    qr.CellEvent = [this](int32_t code, int32_t row, int32_t col, int32_t source) {
      // Recorded before the reaction runs, so the entry shows the state the grid handed over, not
      // what the test then changed.
      seen.push_back({code, row, col, source, qr.Cell(row, col).CellText(), qr.Editor().EditText()});
      if (react) react(code, row, col);
    };
  }
};

TEST_F(EditFlow, EndOfEditSeesThePreEditTextThenTheCellTakesEditText) {
  ASSERT_TRUE(qr.BeginEdit(4, 2));
  EXPECT_TRUE(qr.IsEditing());
  // Starting an edit loads the cell's current text into the editor.
  EXPECT_EQ(qr.Editor().EditText(), "2009-03-01");
  qr.TypeText("2009-03-15");
  EXPECT_EQ(qr.Cell(4, 2).CellText(), "2009-03-01");  // typing leaves the cell alone
  qr.EndEdit();

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, kCellEditStart);
  EXPECT_EQ(seen[0].row, 4);
  EXPECT_EQ(seen[0].col, 2);
  EXPECT_EQ(seen[0].source, kSourceUser);
  EXPECT_EQ(seen[1].code, kCellEditEnd);
  EXPECT_EQ(seen[1].source, kSourceUser);
  // At the end event the old and new values are both visible, one in the cell and one in the
  // editor, so a handler can compare them.
  EXPECT_EQ(seen[1].cellText, "2009-03-01");
  EXPECT_EQ(seen[1].editText, "2009-03-15");
  EXPECT_EQ(qr.Cell(4, 2).CellText(), "2009-03-15");
  EXPECT_FALSE(qr.IsEditing());
}

TEST_F(EditFlow, HandlerDecidesWhatTheEditLeaves) {
  struct Case {
    const char* what;
    std::function<void()> duringEnd;
    std::string left;
  };
  // A write to the edited cell during the end event wins over the editor. Otherwise the cell takes
  // whatever the editor holds when the handler returns, including text the handler put there.
  const std::vector<Case> cases = {
      {"handler writes the cell: its value stands", [&] { qr.Cell(4, 2).SetCellText(Date::FromYmd(2009, 3, 16)); },
       "2009-03-16"},
      {"handler rewrites EditText: the cell takes it", [&] { qr.Editor().SetEditText("2009-03-01"); }, "2009-03-01"},
      {"handler writes another cell only: the cell takes EditText", [&] { qr.Cell(5, 2).SetCellText("2009-04-15"); },
       "2009-03-15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the previous case, so that each edit starts from the same text.
    qr.Cell(4, 2).SetCellText("2009-03-01");
    // Holds the current case by reference, so it must be replaced before the next edit, as each
    // pass does.
    react = [&](int32_t code, int32_t, int32_t) {
      if (code == kCellEditEnd) c.duringEnd();
    };
    ASSERT_TRUE(qr.BeginEdit(4, 2));
    qr.TypeText("2009-03-15");
    qr.EndEdit();
    EXPECT_EQ(qr.Cell(4, 2).CellText(), c.left);
  }
}

TEST_F(EditFlow, CommitEditEndsAnOpenEditAndOnlyThat) {
  qr.Editor().CommitEdit(true);  // nothing open: nothing happens
  EXPECT_TRUE(seen.empty());

  ASSERT_TRUE(qr.BeginEdit(3, 2));
  qr.TypeText("2009-02-10");
  qr.Editor().CommitEdit(true);
  // One start and one end.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].code, kCellEditEnd);
  EXPECT_EQ(qr.Cell(3, 2).CellText(), "2009-02-10");
  EXPECT_FALSE(qr.IsEditing());

  qr.Editor().CommitEdit(true);  // the edit is over: no second end
  EXPECT_EQ(seen.size(), 2u);

  ASSERT_TRUE(qr.BeginEdit(3, 2));
  qr.TypeText("rubbish");
  qr.Editor().CommitEdit(false);  // cancelled: no end event, cell unchanged
  // Only the start of the cancelled edit was added to the two earlier entries.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(qr.Cell(3, 2).CellText(), "2009-02-10");
  EXPECT_FALSE(qr.IsEditing());
}

TEST_F(EditFlow, StartingAnotherEditEndsTheOpenOne) {
  ASSERT_TRUE(qr.BeginEdit(3, 2));
  qr.TypeText("2009-02-10");
  ASSERT_TRUE(qr.BeginEdit(5, 2));
  // The order is start of row 3, end of row 3, start of row 5: the open edit is committed before
  // the new one begins.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].code, kCellEditEnd);
  EXPECT_EQ(seen[1].row, 3);
  EXPECT_EQ(seen[2].code, kCellEditStart);
  EXPECT_EQ(seen[2].row, 5);
  EXPECT_EQ(qr.Cell(3, 2).CellText(), "2009-02-10");
  EXPECT_EQ(qr.EditRow(), 5);
}

TEST_F(EditFlow, PersonCannotEditWhereTheDialogForbidsIt) {
  qr.Cell(6, 2).SetCellLocked(true);
  struct Case {
    const char* what;
    int32_t row;
    int32_t col;
    bool disabled;
  };
  const std::vector<Case> cases = {
      {"locked cell", 6, 2, false},  {"period-number column", 4, 1, false}, {"header row", 1, 2, false},
      {"row 0", 0, 2, false},        {"row past the end", 14, 2, false},    {"column past the end", 4, 3, false},
      {"disabled grid", 4, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set on each pass, so only the last case runs with the grid disabled.
    qr.SetEnabled(!c.disabled);
    EXPECT_FALSE(qr.BeginEdit(c.row, c.col));
    EXPECT_FALSE(qr.IsEditing());
    EXPECT_TRUE(seen.empty());
  }
  qr.SetEnabled(true);
  // The cell refused a moment ago is accepted once the grid is enabled, so the refusal came from
  // the disabled state alone.
  EXPECT_TRUE(qr.BeginEdit(4, 2));
}

TEST_F(EditFlow, HandlerMayReshapeTheGridWhileTheEditEnds) {
  react = [&](int32_t code, int32_t, int32_t) {
    if (code == kCellEditEnd) {
      qr.SetRowCount(3);             // the edited row goes away
      qr.Editor().CommitEdit(true);  // re-entering does not end the edit twice
      // Row 2 still exists and is normally editable; it is refused because the first edit has not
      // finished ending.
      EXPECT_FALSE(qr.BeginEdit(2, 2));
    }
  };
  ASSERT_TRUE(qr.BeginEdit(10, 2));
  qr.TypeText("2009-09-09");
  qr.EndEdit();
  EXPECT_EQ(qr.RowCount(), 3);
  EXPECT_FALSE(qr.IsEditing());
  // Just the start and the end of row 10: neither the nested commit nor the refused edit raised an
  // event. The typed text has no cell left to go to, and EndEdit must cope with that.
  ASSERT_EQ(seen.size(), 2u);

  // A handler that fails still ends the edit, and the failure reaches the caller.
  react = [&](int32_t code, int32_t, int32_t) {
    if (code == kCellEditEnd) throw platform::Error(platform::kErrTypeMismatch, "not a date");
  };
  // Row 3 is the last one left after the shrink above and still holds the start of February.
  ASSERT_TRUE(qr.BeginEdit(3, 2));
  qr.TypeText("x");
  EXPECT_EQ(ErrorNumberOf([&] { qr.EndEdit(); }), platform::kErrTypeMismatch);
  EXPECT_FALSE(qr.IsEditing());
  // The handler threw before the cell could take the typed text, so the old date stands.
  EXPECT_EQ(qr.Cell(3, 2).CellText(), "2009-02-01");
}

// An edit is never taken into a grid that changed under it: it is closed
// without the end event and without touching the cell, and EditDropped tells
// what was typed; typing nothing new tells nothing. An edit of a cell that
// was written by code before the edit began, or whose neighbour was written,
// ends as usual.
TEST_F(EditFlow, AnEditTheGridCanNoLongerTakeIsDroppedAndTold) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool typed;
    bool dropped;
  };
  const std::vector<Case> cases = {
      {"grid disabled", [&] { qr.SetEnabled(false); }, true, true},
      {"cell locked", [&] { qr.Cell(4, 2).SetCellLocked(true); }, true, true},
      {"cell rewritten by code", [&] { qr.Cell(4, 2).SetCellText("2010-03-01"); }, true, true},
      {"row removed", [&] { qr.SetRowCount(3); }, true, true},
      {"grid disabled, nothing typed", [&] { qr.SetEnabled(false); }, false, true},
      {"another cell rewritten", [&] { qr.Cell(5, 2).SetCellText("2010-04-01"); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    qr.SetEnabled(true);
    qr.Cell(4, 2).SetCellLocked(false);
    seen.clear();
    std::vector<std::string> told;
    qr.EditDropped = [&](int32_t row, int32_t col, const std::string& typed) {
      told.push_back(std::to_string(row) + "," + std::to_string(col) + ":" + typed);
    };
    ASSERT_TRUE(qr.BeginEdit(4, 2));
    if (c.typed) qr.TypeText("2009-03-15");
    c.change();
    const std::string cellBefore = qr.RowCount() >= 4 ? qr.Cell(4, 2).CellText() : std::string();
    qr.Editor().CommitEdit(true);
    EXPECT_FALSE(qr.IsEditing());
    if (!c.dropped) {
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[1].code, kCellEditEnd);
      EXPECT_EQ(qr.Cell(4, 2).CellText(), "2009-03-15");
      EXPECT_TRUE(told.empty());
      continue;
    }
    EXPECT_EQ(seen.size(), 1u);  // the start only: no end event
    if (qr.RowCount() >= 4) {
      EXPECT_EQ(qr.Cell(4, 2).CellText(), cellBefore);
    }
    EXPECT_EQ(told, c.typed ? std::vector<std::string>{"4,2:2009-03-15"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace ostrel::platform
