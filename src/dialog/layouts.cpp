// The layout controls (12 or 13 periods, calendar-month periods), the start
// dates they give the year shown and the locks of its cells; the dates and
// the locks are the engine's (periods/layouts.h).
#include "periods/layouts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::dialog {

namespace {

// Every caller writes the list whatever the engine thinks of it; with the two
// fixed templates no list is missing.
std::vector<platform::Date> TemplateDates(int16_t year, int16_t count, const char* templateText) {
  periods::LayoutDates layout = periods::BuildPeriodDates(year, count, templateText);
  if (!layout.dates) throw platform::Error(platform::kErrInvalidCall, "没有期间日期列表", "frmFiscal");
  return std::move(*layout.dates);
}

}  // namespace

// The year of the node shown, as a 16-bit number (periods::NodeYear); no
// node selected, or a text that is not such a number, fails.
int16_t frmFiscal::ShownYear() {
  const std::optional<int16_t> year = periods::NodeYear(tvwPeriod.SelectedItem().Text());
  if (!year) {
    throw platform::Error(platform::kErrOverflow, platform::ErrorText("溢出：%1", {tvwPeriod.SelectedItem().Text()}),
                          "frmFiscal");
  }
  return *year;
}

bool frmFiscal::ShownYearIsStartYear() {
  return tvwPeriod.SelectedItem().Text() == txtCurYear.Text();
}

// No year shown (an empty grid, no node selected): there is nothing to lay
// out, and the handlers leave every control and the grid as they are.
bool frmFiscal::LayoutHasYear() {
  return tvwPeriod.SelectedOrNull() != nullptr;
}

// While no year is shown the layout controls take no click; the next load of
// a year sets them again.
void frmFiscal::DisableLayoutWithoutYear() {
  chkMonth.SetEnabled(false);
  opt12.SetEnabled(false);
  opt13.SetEnabled(false);
}

void frmFiscal::opt12_Click() {
  if (!LayoutHasYear()) return;
  FinishOpenEdit();
  udCurPeriod.SetMax(12);
  LockPeriodCells(!m_shownYear.CalendarMonths());
  if (m_shownYear.Count() != 12) {
    FillGridDates(TemplateDates(ShownYear(), 12, periods::kTemplate12));
  }
  ClampStartPeriod();
}

// The start year shown under a maximum lower than the start period (12
// periods after 13): a start period past them could not be stepped back and
// would not be one of them, so it becomes the last. Other years leave it
// alone. Run wherever the maximum may have been lowered: opt12's handler and
// every load, which also reaches the start year after a node click and a step.
void frmFiscal::ClampStartPeriod() {
  if (tvwPeriod.SelectedOrNull() != nullptr && ShownYearIsStartYear() &&
      periods::StartPeriodPastLayout(platform::LeadingNumber(txtCurPeriod.Text()), udCurPeriod.Max())) {
    txtCurPeriod.SetText(std::to_string(udCurPeriod.Max()));
  }
}

void frmFiscal::opt13_Click() {
  if (!LayoutHasYear()) return;
  FinishOpenEdit();
  udCurPeriod.SetMax(13);
  chkMonth.SetValue(0);
  chkMonth_Click();
  if (m_shownYear.Count() != 13) {
    FillGridDates(TemplateDates(ShownYear(), 13, periods::kTemplate13));
  }
}

void frmFiscal::chkMonth_Click() {
  if (!LayoutHasYear()) return;
  FinishOpenEdit();
  const bool checked = chkMonth.Value() == 1;
  m_shownYear.SetCalendarMonths(checked);
  if (const std::optional<bool> enabled = periods::GridEnabledUnder(m_bClosed, checked)) qr.SetEnabled(*enabled);
  if (checked) opt12.SetValue(true);  // runs opt12's handler when it was not selected
  if (!ShownYearIsStartYear()) {
    opt12.SetEnabled(false);
    opt13.SetEnabled(false);
  } else {
    const bool free = periods::LayoutIsFree(m_bClosed, true, m_shownYear.CalendarMonths());
    opt12.SetEnabled(free);
    opt13.SetEnabled(free);
  }
  if (m_shownYear.CalendarMonths()) {
    FillGridDates(TemplateDates(ShownYear(), 12, periods::kTemplate12));
  } else {
    LockPeriodCells(true);
  }
}

// The layout's periods, numbered afresh; the periods that remain keep their
// ends (periods::ShownYear::LayOut).
void frmFiscal::FillGridDates(const std::vector<platform::Date>& colDates) {
  // Asked whatever the ledger, as the legacy And did: no node shown fails.
  const bool startYear = ShownYearIsStartYear();
  const bool locked = periods::LayoutLocksStarts(m_bClosed, startYear, m_shownYear.CalendarMonths());
  m_shownYear.LayOut(colDates);
  qr.SetRowCount(RowOfPeriod(m_shownYear.Count()));
  ShowPeriodCells(1);
  LockPeriodCells(!locked);
}

void frmFiscal::LockPeriodCells(bool bEditable) {
  for (int32_t p = 1; p <= m_shownYear.Count(); ++p) qr.Cell(RowOfPeriod(p), 2).SetCellLocked(!bEditable);
}

}  // namespace ostrel::dialog
