// Period layouts: 12 or 13 periods, calendar-month periods, the start dates
// they generate and which start-date cells the person may edit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::dialog {

namespace {

constexpr int kGroupWidth = 4;  // MMDD

int16_t GroupNumber(const std::string& digits) {
  return static_cast<int16_t>(platform::RoundToInt32(platform::LeadingNumber(digits)));
}

}  // namespace

// The year of the node shown, as a 16-bit number; no node selected, or a
// text that is not such a number, fails.
int16_t frmFiscal::ShownYear() {
  const int32_t year = platform::ToInt32(tvwPeriod.SelectedItem().Text());
  if (year < INT16_MIN || year > INT16_MAX) {
    throw platform::Error(platform::kErrOverflow, platform::ErrorText("溢出：%1", {tvwPeriod.SelectedItem().Text()}),
                          "frmFiscal");
  }
  return static_cast<int16_t>(year);
}

bool frmFiscal::ShownYearIsStartYear() {
  return tvwPeriod.SelectedItem().Text() == txtCurYear.Text();
}

void frmFiscal::opt12_Click() {
  udCurPeriod.SetMax(12);
  LockPeriodCells(chkMonth.Value() != 1);
  if (qr.RowCount() != 13) {
    std::unique_ptr<std::vector<platform::Date>> dates;
    BuildPeriodDates(ShownYear(), 12, kTemplate12, dates);
    FillGridDates(dates);
  }
  // The start year now has 12 periods: a start period past them could not be
  // stepped back and would not be one of them. Other years leave it alone.
  if (tvwPeriod.SelectedOrNull() != nullptr && ShownYearIsStartYear() &&
      platform::LeadingNumber(txtCurPeriod.Text()) > 12) {
    txtCurPeriod.SetText("12");
  }
}

void frmFiscal::opt13_Click() {
  udCurPeriod.SetMax(13);
  chkMonth.SetValue(0);
  chkMonth_Click();
  if (qr.RowCount() != 14) {
    std::unique_ptr<std::vector<platform::Date>> dates;
    BuildPeriodDates(ShownYear(), 13, kTemplate13, dates);
    FillGridDates(dates);
  }
}

void frmFiscal::chkMonth_Click() {
  const bool checked = chkMonth.Value() == 1;
  if (!m_bClosed) qr.SetEnabled(!checked);
  if (checked) opt12.SetValue(true);  // runs opt12's handler when it was not selected
  if (!ShownYearIsStartYear()) {
    opt12.SetEnabled(false);
    opt13.SetEnabled(false);
  } else {
    const bool free = chkMonth.Value() != 1 && !m_bClosed;
    opt12.SetEnabled(free);
    opt13.SetEnabled(free);
  }
  if (chkMonth.Value() == 1) {
    std::unique_ptr<std::vector<platform::Date>> dates;
    BuildPeriodDates(ShownYear(), 12, kTemplate12, dates);
    FillGridDates(dates);
  } else {
    LockPeriodCells(true);
  }
}

// True when the template gives dates that rise and end within one fiscal
// year, which runs from the first period's month and day to the day before
// them a year later. A False answer after the list was started leaves the
// dates appended so far in it.
bool frmFiscal::BuildPeriodDates(int16_t iYear, int16_t iCount, const std::string& sTemplate,
                                 std::unique_ptr<std::vector<platform::Date>>& colDates) {
  if (iCount < 0 || sTemplate.size() != static_cast<std::size_t>(kGroupWidth) * static_cast<std::size_t>(iCount)) {
    return false;
  }
  colDates = std::make_unique<std::vector<platform::Date>>();
  platform::Date yearEnd;
  for (int i = 1; i <= iCount; ++i) {
    const std::string group = sTemplate.substr(static_cast<std::size_t>(kGroupWidth * (i - 1)), kGroupWidth);
    const int16_t month = GroupNumber(group.substr(0, 2));
    const int16_t day = GroupNumber(group.substr(2, 2));
    if (month < 1) return false;
    if (i == 1) {
      if (month > 12) return false;
      yearEnd = platform::Date::FromYmd(iYear + 1, month, day).AddDays(-1);
    }
    colDates->push_back(platform::Date::FromYmd(iYear, month, day));
    if (i > 1 && !((*colDates)[colDates->size() - 2] < colDates->back())) return false;
  }
  // A layout without periods is no fiscal year.
  return !colDates->empty() && colDates->back() <= yearEnd;
}

// Writes the periods' numbers and start dates; the end dates attached to the
// remaining cells stay as they were. The list is consumed.
void frmFiscal::FillGridDates(std::unique_ptr<std::vector<platform::Date>>& colDates) {
  if (!colDates) throw platform::Error(platform::kErrInvalidCall, "没有期间日期列表", "frmFiscal");
  // Both sides are evaluated, as the legacy And did: no node shown fails.
  const bool startYear = ShownYearIsStartYear();
  const bool locked = m_bClosed && (startYear || chkMonth.Value() == 1);
  const auto count = static_cast<int32_t>(colDates->size());
  qr.SetRowCount(count + 1);
  for (int32_t i = 1; i <= count; ++i) {
    qr.Cell(i + 1, 1).SetCellText(static_cast<int64_t>(i));
    qr.Cell(i + 1, 2).SetCellText((*colDates)[static_cast<std::size_t>(i - 1)]);
    qr.Cell(i + 1, 2).SetCellLocked(locked);
  }
  colDates.reset();
}

void frmFiscal::LockPeriodCells(bool bEditable) {
  const int32_t rows = qr.RowCount();
  for (int32_t row = 2; row <= rows; ++row) qr.Cell(row, 2).SetCellLocked(!bEditable);
}

}  // namespace ostrel::dialog
