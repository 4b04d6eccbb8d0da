// Loading a year's periods when its node is clicked: the year shown becomes
// what is stored (periods::ShownYear), the grid shows it and the layout
// controls are set to match.
#include <string>
#include <utility>
#include <vector>

#include "contracts/period_store.h"
#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "periods/layouts.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform/ui_backend.h"

namespace ostrel::dialog {

namespace {

using localisation::FormatResString;
using localisation::GetResString;
using localisation::GetResStringInContext;

constexpr float kPeriodColumnPixels = 130.0f;
constexpr float kStartColumnPixels = 170.0f;

// A year node's key is the year's digits followed by "a": the whole number
// before the "a" is the year (20091a is 20091, not 2009).
int32_t YearOfKey(const std::string& key) {
  return platform::ToInt32(key.substr(0, key.find('a')));
}

}  // namespace

// Pass on: a failed statement, a missing field, a text that is no date and a
// failure of SavePro end the handling and reach the caller. A failed load
// never leaves one year's dates under another year's name: while the grid
// still holds the year shown before, that year stays shown and selected;
// when the load got as far as the grid, no year is shown. A save after Yes
// that is refused or fails cancels the click: the year shown stays, with its
// edits, its tag and its node selected.
void frmFiscal::tvwPeriod_NodeClick(platform::TreeNode& Node) {
  FinishOpenEdit();
  ShowNode(Node);
}

void frmFiscal::ShowNode(platform::TreeNode& Node) {
  const std::string key = Node.Key();
  if (key == tvwPeriod.Tag()) return;  // the year is shown already
  if (!m_shownYear.SavedStarts().empty() && HasUnsavedDates() && AskToSave() && !SaveYearShown()) return;
  const bool gridEnabled = qr.Enabled();
  tvwPeriod.SetTag(key);
  try {
    if (platform::ToUpperAscii(key) == "ALL") {
      // The root stands for the first year; its key is the tag now, so a
      // pending change is asked about again for that year.
      platform::TreeNode& first = tvwPeriod.Nodes().Item(2);
      first.SetSelected(true);
      ShowNode(first);
      return;
    }
    qr.SetEnabled(true);
    LoadYearPeriods(YearOfKey(key));
  } catch (const platform::Error&) {
    // The load emptied the year shown once it had begun to write the grid.
    if (m_shownYear.Count() == 0) {
      ShowNoYear();
    } else {
      qr.SetEnabled(gridEnabled);
      KeepYearShown();
    }
    throw;
  }
}

// The save commits the year its tag names, which is the year shown for as
// long as it runs (the root's key names no year). The click goes on after a
// save that went through, which sets the tag again.
bool frmFiscal::SaveYearShown() {
  tvwPeriod.SetTag(ShownYearKey());
  try {
    if (SavePro()) return true;
  } catch (const platform::Error&) {
    KeepYearShown();
    throw;
  }
  KeepYearShown();
  return false;
}

std::string frmFiscal::ShownYearKey() const {
  return m_shownYear.Year() == 0 ? std::string() : std::to_string(m_shownYear.Year()) + "a";
}

// The click did not happen: the tree names and selects the year the grid
// shows, so that the layout handlers and the next save take that year.
void frmFiscal::KeepYearShown() {
  const std::string shownKey = ShownYearKey();
  tvwPeriod.SetTag(shownKey);
  if (platform::TreeNode* shown = tvwPeriod.Nodes().Find(shownKey)) {
    shown->SetSelected(true);
  } else if (platform::TreeNode* selected = tvwPeriod.SelectedOrNull()) {
    selected->SetSelected(false);
  }
}

// An empty grid under no year: nothing shown, nothing selected, nothing
// pending.
void frmFiscal::ShowNoYear() {
  m_shownYear = {};
  qr.SetRowCount(1);
  tvwPeriod.SetTag("");
  if (platform::TreeNode* selected = tvwPeriod.SelectedOrNull()) selected->SetSelected(false);
  DisableLayoutWithoutYear();
}

// Pass on, like the handler that calls it. Every record is read before the
// grid is written, so that a failure while reading leaves the grid as it was;
// a failure once the grid is being written empties it.
void frmFiscal::LoadYearPeriods(int32_t lYear) {
  if (!m_cnConnection) throw platform::Error(platform::kErrInvalidCall, "没有打开的数据库连接", "frmFiscal");
  if (!periods::YearHoldsDates(lYear)) {
    throw platform::Error(
        platform::kErrInvalidCall,
        FormatResString("会计年度%1不在100至9999之间，无法显示其会计期间！", {platform::Variant(lYear)}), "frmFiscal");
  }
  ReconnectIfLost();
  ReconnectingOnce([&] { m_saveBaseline.NoteYear(*m_cnConnection, lYear); });
  std::vector<StoredPeriod> periods;
  for (contracts::YearPeriodRow& row : contracts::PeriodStore(*m_cnConnection).YearPeriods(lYear)) {
    periods.push_back({std::move(row.number), row.start, row.end});
  }
  try {
    ShowYearPeriods(lYear, periods);
  } catch (const platform::Error&) {
    m_shownYear = {};
    qr.SetRowCount(1);
    throw;
  }
}

// The year shown becomes the stored one, saved and unedited: edits of the
// year shown before are saved or dropped by now.
void frmFiscal::ShowYearPeriods(int32_t lYear, const std::vector<StoredPeriod>& periods) {
  std::vector<platform::Date> starts;
  std::vector<periods::ShownPeriod> shown;
  for (const StoredPeriod& period : periods) {
    starts.push_back(period.start);
    shown.push_back({period.number, period.start, period.end});
  }
  const bool calendarMonths = periods::FollowsCalendarMonths(starts, lYear);
  m_shownYear = periods::ShownYear(lYear, std::move(shown), calendarMonths);

  const double twipsPerPixel = platform::Ui().TwipsPerPixelX();
  qr.SetColWidth(1, static_cast<float>(kPeriodColumnPixels * twipsPerPixel));
  qr.SetColWidth(2, static_cast<float>(kStartColumnPixels * twipsPerPixel));
  qr.SetRowCount(RowOfPeriod(m_shownYear.Count()));
  qr.Cell(1, 1).SetCellText(GetResStringInContext("period column", "会计期间"));
  qr.Cell(1, 2).SetCellText(GetResString("开始时间"));
  ShowPeriodCells(1);
  for (int32_t p = 1; p <= m_shownYear.Count(); ++p) qr.Cell(RowOfPeriod(p), 2).SetCellMarked(true);

  if (qr.Enabled()) qr.SetFocus();
  qr.SetOption(3, 4);

  // Each change below runs that control's Click handler at once.
  switch (m_shownYear.Layout()) {
    case periods::StoredLayout::Twelve:
      chkMonth.SetValue(0);
      opt12.SetValue(true);
      break;
    case periods::StoredLayout::CalendarMonths:
      chkMonth.SetValue(1);
      LockPeriodCells(false);
      opt12.SetValue(true);
      break;
    case periods::StoredLayout::Thirteen:
      chkMonth.SetValue(0);
      opt13.SetValue(true);
      break;
  }

  if (periods::LayoutIsFree(m_bClosed, platform::LeadingNumber(txtCurYear.Text()) == lYear,
                            m_shownYear.CalendarMonths())) {
    opt12.SetEnabled(true);
    opt13.SetEnabled(true);
    chkMonth.SetEnabled(true);
  } else {
    opt12.SetEnabled(false);
    opt13.SetEnabled(false);
    chkMonth.SetEnabled(opt12.Value());
  }
  ClampStartPeriod();
}

}  // namespace ostrel::dialog
