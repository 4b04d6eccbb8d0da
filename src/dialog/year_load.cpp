// Loading a year's periods into the grid when its node is clicked, and setting
// the layout controls to match what is stored.
#include <string>

#include "contracts/save_scope.h"
#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/ui_backend.h"

namespace ostrel::dialog {

namespace {

using localisation::GetResString;
using localisation::GetResStringInContext;

constexpr float kPeriodColumnPixels = 130.0f;
constexpr float kStartColumnPixels = 170.0f;

platform::Date FieldDate(const contracts::Recordset& records, const char* name) {
  return platform::TextToDate(records.Field(name).ToText());
}

}  // namespace

// Pass on: a failed statement, a missing field, a text that is no date and a
// failure of SavePro end the handling and reach the caller.
void frmFiscal::tvwPeriod_NodeClick(platform::TreeNode& Node) {
  const std::string key = Node.Key();
  if (key == tvwPeriod.Tag()) return;  // the year is shown already
  if (!m_strSavedDates.empty() && m_strSavedDates != GetPeriodDates(false) && AskToSave()) SavePro();
  const std::string shown = tvwPeriod.Tag();
  tvwPeriod.SetTag(key);
  try {
    if (platform::ToUpperAscii(key) == "ALL") {
      // The root stands for the first year; its key is the tag now, so a
      // pending change is asked about again for that year.
      platform::TreeNode& first = tvwPeriod.Nodes().Item(2);
      first.SetSelected(true);
      tvwPeriod_NodeClick(first);
      return;
    }
    qr.SetEnabled(true);
    LoadYearPeriods(platform::ToInt32(key.substr(0, 4)));
  } catch (const platform::Error& error) {
    // A lock wait that ran out failed the year's query, before the grid was
    // touched: the grid still shows the year handled before, and so must the
    // tag and the selection, or OK would store that year's dates as this
    // year's, and a second click on this node would load nothing.
    if (error.Number() == contracts::kErrLockTimeout) {
      tvwPeriod.SetTag(shown);
      if (platform::TreeNode* node = tvwPeriod.Nodes().Find(shown)) node->SetSelected(true);
    }
    throw;
  }
}

// Pass on, like the handler that calls it.
void frmFiscal::LoadYearPeriods(int32_t lYear) {
  if (!m_cnConnection) throw platform::Error(platform::kErrInvalidCall, "没有打开的数据库连接", "frmFiscal");
  m_rsRecords =
      m_cnConnection->Query("SELECT * FROM t_perioddate where fyear=? order by FPeriod", {platform::Variant(lYear)});

  const double twipsPerPixel = platform::Ui().TwipsPerPixelX();
  qr.SetColWidth(1, static_cast<float>(kPeriodColumnPixels * twipsPerPixel));
  qr.SetColWidth(2, static_cast<float>(kStartColumnPixels * twipsPerPixel));

  const int32_t count = m_rsRecords->RecordCount();
  qr.SetRowCount(count + 1);
  qr.Cell(1, 1).SetCellText(GetResStringInContext("period column", "会计期间"));
  qr.Cell(1, 2).SetCellText(GetResString("开始时间"));

  // Twelve periods on the first of January to December of the year, time of
  // day included, make a calendar-month year.
  bool calendarMonths = true;
  for (int32_t r = 2; !m_rsRecords->Eof(); ++r) {
    const platform::Date start = FieldDate(*m_rsRecords, "FStartdate");
    qr.Cell(r, 1).SetCellText(m_rsRecords->Field("FPeriod"));
    qr.Cell(r, 2).SetCellText(start);
    qr.Cell(r, 2).SetCellData(platform::Variant(FieldDate(*m_rsRecords, "FEnddate")));
    if (count == 12) {
      const std::string firstOfMonth = std::to_string(lYear) + "-" + PadTwo(platform::Variant(r - 1)) + "-01";
      if (start != platform::TextToDate(firstOfMonth)) calendarMonths = false;
    }
    qr.Cell(r, 2).SetCellMarked(true);
    m_rsRecords->MoveNext();
  }

  if (qr.Enabled()) qr.SetFocus();
  qr.SetOption(3, 4);
  m_strSavedDates = GetPeriodDates(false);

  // Each change below runs that control's Click handler at once.
  if (count == 12 && !calendarMonths) {
    chkMonth.SetValue(0);
    opt12.SetValue(true);
  } else if (count == 12) {
    chkMonth.SetValue(1);
    LockPeriodCells(false);
    opt12.SetValue(true);
  } else {
    chkMonth.SetValue(0);
    opt13.SetValue(true);
  }
  m_rsRecords.reset();

  if (platform::LeadingNumber(txtCurYear.Text()) == lYear && chkMonth.Value() == 0 && !m_bClosed) {
    opt12.SetEnabled(true);
    opt13.SetEnabled(true);
    chkMonth.SetEnabled(true);
  } else {
    opt12.SetEnabled(false);
    opt13.SetEnabled(false);
    chkMonth.SetEnabled(opt12.Value());
  }
}

}  // namespace ostrel::dialog
