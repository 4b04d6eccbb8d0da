// The grid's start dates handed to the period strings of the engine
// (periods/period_strings.h): the PeriodDateList, the dialog's fingerprint of
// the grid, and the MonthDayList the ledger keeps.
#include "periods/period_strings.h"

#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"

namespace ostrel::dialog {

std::vector<std::string> frmFiscal::StartTexts() {
  std::vector<std::string> texts;
  const int32_t rows = qr.RowCount();
  for (int32_t r = 2; r <= rows; ++r) texts.push_back(qr.Cell(r, 2).CellText());
  return texts;
}

// The MonthDayList goes to m_strPeriodDates, and the answer is then empty.
std::string frmFiscal::GetPeriodDates(bool bMonthDay) {
  if (!bMonthDay) return periods::PeriodDateList(StartTexts());
  m_strPeriodDates = periods::MonthDayListOfTexts(StartTexts());
  return {};
}

bool frmFiscal::HasUnsavedDates() {
  return m_strSavedDates != GetPeriodDates(false);
}

}  // namespace ostrel::dialog
