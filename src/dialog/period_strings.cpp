// The start dates of the year shown as the period strings of the engine
// (periods/period_strings.h): the PeriodDateList the period updater is handed
// and the MonthDayList the ledger keeps; and whether they changed.
#include "periods/period_strings.h"

#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "platform/date.h"

namespace ostrel::dialog {

std::vector<std::string> frmFiscal::StartTexts() {
  std::vector<std::string> texts;
  for (const platform::Date& start : m_shownYear.Starts()) texts.push_back(platform::DateToText(start));
  return texts;
}

// The MonthDayList goes to m_strPeriodDates, and the answer is then empty.
std::string frmFiscal::GetPeriodDates(bool bMonthDay) {
  if (!bMonthDay) return periods::PeriodDateList(m_shownYear.Starts());
  m_strPeriodDates = periods::MonthDayList(m_shownYear.Starts());
  return {};
}

bool frmFiscal::HasUnsavedDates() {
  return m_shownYear.IsDirty();
}

}  // namespace ostrel::dialog
