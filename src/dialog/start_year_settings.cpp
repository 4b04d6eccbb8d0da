// What the ledger's entries say about the start year: its number of periods,
// its MonthDayList and whether it follows the calendar months, and the
// refusals of a save whose entries could not describe it.
#include <cmath>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::dialog {

namespace {

using localisation::FormatResString;
using platform::Variant;

// The MonthDayList of stored starts, built as GetPeriodDates(True) builds it
// from the grid: the month counted from the first period's year, and the day.
std::string MonthDayList(const std::vector<platform::Date>& starts) {
  std::string list;
  if (starts.empty()) return list;
  const int32_t firstYear = starts.front().Year();
  for (const platform::Date& start : starts) {
    list += frmFiscal::PadTwo(Variant(start.Month() + 12 * (start.Year() - firstYear))) +
            frmFiscal::PadTwo(Variant(start.Day()));
  }
  return list;
}

// Twelve periods on the first of January to December of the year, time of
// day included, as the load recognises them.
bool FollowsCalendarMonths(const std::vector<platform::Date>& starts, int32_t year) {
  if (starts.size() != 12) return false;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (starts[i] != platform::Date::FromYmd(year, static_cast<int>(i) + 1, 1)) return false;
  }
  return true;
}

}  // namespace

// Pass on. The grid describes the start year when it shows it: its dates are
// what this save stores. Any other start year is read back from t_PeriodDate,
// which the save does not change for it. The start year that is no number,
// and a stored start that is no date, fail.
frmFiscal::StartYearPeriods frmFiscal::ReadStartYearPeriods() {
  const int32_t startYear = platform::ToInt32(txtCurYear.Text());
  StartYearPeriods periods;
  if (!tvwPeriod.Tag().empty() && platform::LeadingNumber(tvwPeriod.Tag()) == startYear) {
    periods.count = qr.RowCount() - 1;
    GetPeriodDates(true);
    periods.monthDays = m_strPeriodDates;
    periods.byMonth = static_cast<int16_t>(chkMonth.Value());
    return periods;
  }

  if (!m_cnConnection) throw platform::Error(platform::kErrInvalidCall, "数据库连接未打开", "frmFiscal");
  auto records = m_cnConnection->Query("SELECT FStartDate FROM t_PeriodDate WHERE FYear = ? ORDER BY FPeriod",
                                       {Variant(startYear)});
  std::vector<platform::Date> starts;
  for (; !records->Eof(); records->MoveNext()) starts.push_back(platform::TextToDate(records->Field(0).ToText()));
  periods.count = static_cast<int32_t>(starts.size());
  periods.monthDays = MonthDayList(starts);
  periods.byMonth = FollowsCalendarMonths(starts, startYear) ? 1 : 0;
  return periods;
}

// The ledger's entries must describe the start year: some periods, 12 or 13
// of them (the check column's multiplier), and a start period among them.
// Answers the refusal to show, empty when the entries can be written.
std::string frmFiscal::StartYearRefusal(const StartYearPeriods& periods) {
  if (periods.count == 0) {
    return FormatResString("启用会计年度%1没有会计期间，不能保存。", {Variant(txtCurYear.Text())});
  }
  if (periods.count != 12 && periods.count != 13) {
    return FormatResString("启用会计年度%1有%2个会计期间，只能是12或13个。",
                           {Variant(txtCurYear.Text()), Variant(periods.count)});
  }
  double startPeriod = 0;
  try {
    startPeriod = platform::ToDouble(txtCurPeriod.Text());
  } catch (const platform::Error&) {
  }
  if (startPeriod < 1 || startPeriod > periods.count || startPeriod != std::floor(startPeriod)) {
    return FormatResString("启用会计期间必须在1到%1之间。", {Variant(periods.count)});
  }
  return {};
}

}  // namespace ostrel::dialog
