// What the dialog says when the pointer rests on a period's cells or on a
// locked control: a period's start, end and number of days (the end is the
// day before the next period's start, the last period's the day before the
// first start's anniversary, as the periods are stored), and why a start date
// or the start year and period cannot be changed. Asked only when a tooltip
// is due, never while the dialog opens.
#include <optional>
#include <string>

#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "periods/layouts.h"
#include "periods/period_span.h"
#include "platform/date.h"

namespace ostrel::dialog {

namespace {

using localisation::FormatResString;
using localisation::GetResString;
using platform::Variant;

}  // namespace

// One handler: a row whose texts are no dates, or any failure, says nothing.
std::string frmFiscal::PeriodToolTip(int32_t row) {
  try {
    const int32_t period = PeriodOfRow(row);
    const std::optional<periods::PeriodSpan> span = periods::SpanOf(StartTexts(), period);
    if (!span) return {};
    std::string tip = FormatResString(
        "第%1期：%2 至 %3，共 %4 天",
        {Variant(m_shownYear.Period(period).number.ToText()), Variant(platform::DateToText(span->start)),
         Variant(platform::DateToText(span->end)), Variant(std::to_string(span->days))});
    if (qr.Cell(row, 2).CellLocked()) {
      // The year shown is asked about only for a closed ledger.
      const bool startYear = m_bClosed && ShownYearIsStartYear();
      tip += "\n";
      tip += periods::WhyStartIsLocked(m_bClosed, startYear, m_shownYear.CalendarMonths()) ==
                     periods::LockReason::ClosedLedger
                 ? GetResString("总账已结账，启用年度的会计期间不能修改")
                 : GetResString("自然年度会计期间按月份开始，开始时间不能修改");
    }
    return tip;
  } catch (const platform::Error&) {
    return {};
  }
}

void frmFiscal::SetLockedBoxTips() {
  const std::string why = m_bClosed ? GetResString("总账已结账，启用会计年度和会计期间不能修改") : std::string();
  txtCurYear.SetToolTipText(why);
  udCurYear.SetToolTipText(why);
  txtCurPeriod.SetToolTipText(why);
  udCurPeriod.SetToolTipText(why);
}

}  // namespace ostrel::dialog
