// What the ledger's entries say about the start year, read from the grid or
// the stored periods and described by the engine (periods/ledger_values.h),
// and the refusals of a save whose entries could not describe it
// (periods/validation.h), worded for the person.
#include <optional>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "periods/validation.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::dialog {

namespace {

using localisation::FormatResString;
using platform::Variant;

}  // namespace

// Pass on. The grid describes the start year when it shows it: its dates are
// what this save stores. Any other start year is read back from t_PeriodDate,
// which the save does not change for it. The start year that is no number,
// and a stored start that is no date, fail.
periods::StartYearPeriods frmFiscal::ReadStartYearPeriods() {
  const int32_t startYear = platform::ToInt32(txtCurYear.Text());
  if (!tvwPeriod.Tag().empty() && platform::LeadingNumber(tvwPeriod.Tag()) == startYear) {
    periods::StartYearPeriods periods;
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
  for (; !records->Eof(); records->MoveNext()) starts.push_back(platform::DateOfValue(records->Field(0)));
  return periods::DescribeStoredYear(starts, startYear);
}

// Answers the refusal to show, empty when the entries can be written.
std::string frmFiscal::StartYearRefusal(const periods::StartYearPeriods& periods) {
  const std::optional<periods::StartYearProblem> problem = periods::CheckStartYear(periods.count, txtCurPeriod.Text());
  if (!problem) return {};
  switch (*problem) {
    case periods::StartYearProblem::NoPeriods:
      return FormatResString("启用会计年度%1没有会计期间，不能保存。", {Variant(txtCurYear.Text())});
    case periods::StartYearProblem::NotTwelveOrThirteen:
      return FormatResString("启用会计年度%1有%2个会计期间，只能是12或13个。",
                             {Variant(txtCurYear.Text()), Variant(periods.count)});
    case periods::StartYearProblem::StartPeriodOutside:
      break;
  }
  return FormatResString("启用会计期间必须在1到%1之间。", {Variant(periods.count)});
}

}  // namespace ostrel::dialog
