// Dates that are no dates: typed into the grid they are refused (the cell
// keeps its text and nothing cascades); read from t_PeriodDate they are
// reported or handled as the loading code documents, and never written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/date.h"
#include "proof_report.h"

namespace ostrel::proof {
namespace {

using testing::DialogTest;

class BadDate : public DialogTest {
 protected:
  // The calendar year 2023 shown with calendar months off, so that every
  // start date can be edited.
  void OpenEditable() {
    set->AddCalendarYear(2023);
    set->SetProfile("GL", "StartYear", "2023");
    set->SetProfile("GL", "Closed", "0");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ClickCheck());
  }

  struct GridState {
    std::vector<std::string> starts;
    std::vector<std::string> ends;
    int32_t changedRow;
    friend bool operator==(const GridState&, const GridState&) = default;
  };
  GridState State() {
    GridState state{GridDates(), {}, form->CurrentEditRecord().period};
    for (int32_t r = 2; r <= form->qr.RowCount(); ++r) {
      const platform::Variant& data = form->qr.Cell(r, 2).CellData();
      state.ends.push_back(data.IsNull() ? "<null>" : data.ToText());
    }
    return state;
  }
};

TEST_F(BadDate, ATypedTextThatIsNoDateIsRefusedAndNothingCascades) {
  OpenEditable();
  const std::vector<std::string> texts = {
      "2023-02-29",
      "2023-02-30",
      "2023-13-01",
      "2023-00-10",
      "2023-03-00",
      "0000-01-01",
      "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x93-02-30",  // full-width digits, no such day
      "2023年2月30日",
      "2023年3月",
      "20230230",
      "202303150",
      "",
      "   ",
      "12:00",
      "12:00:00",
      "2023-03-15x",
      "2023-03-15 25:00",
      "2023-03-15 12:60",
      "-2023-03-15",
      "2023--03-15",
      "2023-03",
      "99999-03-15",
      "2023-03-15;drop table t_PeriodDate",
      "1e3",
      "45000",
      std::string("2023-03-15\0", 11),
      "\xff\xfe",
      "2023\t03\t15",
      "2023-03-15T10:00:00",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(Printable(text));
    const GridState before = State();
    CaseResult result = Guarded([&] {
      CaseResult r;
      EXPECT_TRUE(EditCell(4, text));
      const GridState after = State();
      r.invalidAccepted = !(after == before);
      r.outcome =
          r.invalidAccepted ? "taken: row 4 shows " + after.starts[2] : "refused, the cell keeps " + after.starts[2];
      return r;
    });
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_FALSE(result.invalidAccepted) << result.outcome;
    Record("typed date", text, result);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(BadDate, ADateInAnotherFormOrWithATimeIsTakenAsThatDay) {
  OpenEditable();
  const std::vector<std::string> texts = {
      "2023-03-15 10:30",
      "2023/3/15 8:05:09",
      " 2023.03.15 23:59:59 ",
      "2023年3月15日",
      "20230315",
      "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x93-03-15",  // full-width digits
      "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x93\xef\xbc\x8d\xef\xbc\x90\xef\xbc\x93\xef\xbc\x8d"
      "\xef\xbc\x91\xef\xbc\x95",  // and separators
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(Printable(text));
    CaseResult result = Guarded([&] {
      CaseResult r;
      EXPECT_TRUE(EditCell(4, text));
      const std::vector<std::string> dates = GridDates();
      EXPECT_EQ(dates[2], "2023-03-15");
      EXPECT_EQ(dates[3], "2023-04-15");  // the cascade ran from that day
      EXPECT_EQ(form->qr.Cell(3, 2).CellData().ToText(), platform::DateToText(platform::Date::FromYmd(2023, 3, 14)));
      r.outcome = "taken as " + dates[2] + ", period 4 starts " + dates[3];
      r.invalidAccepted = dates[2] != "2023-03-15";
      return r;
    });
    EXPECT_FALSE(result.crashed) << result.outcome;
    Record("typed date", text, result);
  }
}

// Rows of t_PeriodDate as the file holds them, before and after the dialog.
std::vector<std::string> StoredRows(const testing::TestAccountSet& set) {
  std::vector<std::string> rows;
  auto rs = set.Open()->Query(
      "SELECT FYear, FPeriod, typeof(FStartDate), FStartDate, typeof(FEndDate), FEndDate FROM t_PeriodDate "
      "ORDER BY FYear, FPeriod");
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string row;
    for (int i = 0; i < rs->FieldCount(); ++i) row += (rs->Field(i).IsNull() ? "<null>" : rs->Field(i).ToText()) + "|";
    rows.push_back(row);
  }
  return rows;
}

TEST_F(BadDate, AStoredValueThatIsNoDateIsReportedAndNeverWritten) {
  struct Case {
    std::string what;
    const char* change;  // period 3 of 2023: its start, end or year replaced
    // The person opens the dialog and presses OK. The activation's load
    // passes over the failure and leaves the grid half filled; OK then finds
    // the dates changed, and validation refuses what is no date.
    bool refused;
  };
  const bool refusal = true;
  const std::vector<Case> cases = {
      {"start Null", "UPDATE t_PeriodDate SET FStartDate = NULL WHERE FPeriod = 3", refusal},
      {"start empty", "UPDATE t_PeriodDate SET FStartDate = '' WHERE FPeriod = 3", refusal},
      {"start 'abc'", "UPDATE t_PeriodDate SET FStartDate = 'abc' WHERE FPeriod = 3", refusal},
      {"start a number", "UPDATE t_PeriodDate SET FStartDate = 45000 WHERE FPeriod = 3", refusal},
      // Eight digits spell the day they name, as typed ones do.
      {"start 20230301", "UPDATE t_PeriodDate SET FStartDate = 20230301 WHERE FPeriod = 3", false},
      {"start 20230230", "UPDATE t_PeriodDate SET FStartDate = 20230230 WHERE FPeriod = 3", refusal},
      {"start 2023-02-30", "UPDATE t_PeriodDate SET FStartDate = '2023-02-30 00:00:00' WHERE FPeriod = 3", refusal},
      {"end Null", "UPDATE t_PeriodDate SET FEndDate = NULL WHERE FPeriod = 3", refusal},
      {"end 'abc'", "UPDATE t_PeriodDate SET FEndDate = 'abc' WHERE FPeriod = 3", refusal},
      {"start with a time", "UPDATE t_PeriodDate SET FStartDate = '2023-03-01 10:30:00' WHERE FPeriod = 3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(contracts::Engine::SQLite);
    set->AddCalendarYear(2023);
    set->SetProfile("GL", "StartYear", "2023");
    set->SetProfile("GL", "Closed", "0");
    set->Open()->Execute(c.change);
    const std::vector<std::string> stored = StoredRows(*set);
    ui.ClearEvents();
    CaseResult result = Guarded([&] {
      CaseResult r;
      EXPECT_TRUE(Open());
      const std::string shownAtOpen = std::to_string(form->qr.RowCount() - 1) + " rows";
      EXPECT_TRUE(ClickOK());
      std::string shown;
      for (const auto& event : ui.Events()) {
        if (event.kind == platform::UiEvent::Kind::MessageBox || event.kind == platform::UiEvent::Kind::Notation) {
          shown += " \"" + event.text.substr(0, 400) + "\"";
        }
      }
      // Refused: one message and the dialog stays open. Taken: the unchanged
      // dates are not written and the dialog closes without a word.
      EXPECT_EQ(ui.Notations().size(), c.refused ? 1u : 0u);
      EXPECT_TRUE(ui.MessageBoxes().empty());
      EXPECT_EQ(form->IsLoaded(), c.refused);
      r.invalidAccepted = c.refused && !form->IsLoaded();
      r.outcome = "opened with " + shownAtOpen + ", OK:" + (shown.empty() ? std::string(" nothing shown") : shown) +
                  (form->IsLoaded() ? ", stays open" : ", closed");
      return r;
    });
    const bool unchanged = StoredRows(*set) == stored;
    result.sqlEffect = !unchanged;
    if (!unchanged) result.outcome += ", t_PeriodDate rewritten";
    EXPECT_FALSE(result.crashed) << result.outcome;
    EXPECT_TRUE(unchanged) << result.outcome;
    Record("stored date", c.what, result);
  }
}

}  // namespace
}  // namespace ostrel::proof
