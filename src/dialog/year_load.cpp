// Loading a year's periods into the grid when its node is clicked, and setting
// the layout controls to match what is stored.
#include <string>
#include <vector>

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

platform::Date FieldDate(const contracts::Recordset& records, const char* name) {
  return platform::DateOfValue(records.Field(name));
}

// A Null period number ends the load like every other Null field.
platform::Variant FieldNumber(const contracts::Recordset& records, const char* name) {
  const platform::Variant& value = records.Field(name);
  static_cast<void>(value.ToText());  // Null: invalid use of Null
  return value;
}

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
  ShowNode(Node, tvwPeriod.Tag());
}

// shownKey names the year the grid shows: the tag, except while the root is
// handled, when the tag is the root's key. A copy, since the tag changes.
void frmFiscal::ShowNode(platform::TreeNode& Node, const std::string shownKey) {
  const std::string key = Node.Key();
  if (key == tvwPeriod.Tag()) return;  // the year is shown already
  if (!m_strSavedDates.empty() && HasUnsavedDates() && AskToSave() && !SaveYearShown(shownKey)) {
    KeepYearShown(shownKey);
    return;
  }
  const bool gridEnabled = qr.Enabled();
  tvwPeriod.SetTag(key);
  try {
    if (platform::ToUpperAscii(key) == "ALL") {
      // The root stands for the first year; its key is the tag now, so a
      // pending change is asked about again for that year.
      platform::TreeNode& first = tvwPeriod.Nodes().Item(2);
      first.SetSelected(true);
      ShowNode(first, shownKey);
      return;
    }
    qr.SetEnabled(true);
    LoadYearPeriods(YearOfKey(key));
  } catch (const platform::Error&) {
    if (qr.RowCount() > 1) {
      qr.SetEnabled(gridEnabled);
      tvwPeriod.SetTag(shownKey);
      platform::TreeNode* shown = tvwPeriod.Nodes().Find(shownKey);
      if (shown != nullptr) {
        shown->SetSelected(true);
      } else if (platform::TreeNode* selected = tvwPeriod.SelectedOrNull()) {
        selected->SetSelected(false);
      }
    } else {
      ShowNoYear();
    }
    throw;
  }
}

// The save commits the year its tag names. Under the root's key, which names
// no year (the year 0), it is given the key of the year shown for as long as
// it runs.
bool frmFiscal::SaveYearShown(const std::string& shownKey) {
  struct TagBack {
    platform::TreeView& tree;
    std::string tag;
    ~TagBack() { tree.SetTag(tag); }
  } back{tvwPeriod, tvwPeriod.Tag()};
  tvwPeriod.SetTag(shownKey);
  try {
    return SavePro();
  } catch (const platform::Error&) {
    back.tag = shownKey;
    KeepYearShown(shownKey);
    throw;
  }
}

// The click did not happen: the tree names and selects the year the grid
// shows, so that the layout handlers and the next save take that year.
void frmFiscal::KeepYearShown(const std::string& shownKey) {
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
  qr.SetRowCount(1);
  tvwPeriod.SetTag("");
  if (platform::TreeNode* selected = tvwPeriod.SelectedOrNull()) selected->SetSelected(false);
  m_strSavedDates = GetPeriodDates(false);
  ClearEditRecord();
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
  m_rsRecords =
      m_cnConnection->Query("SELECT * FROM t_perioddate where fyear=? order by FPeriod", {platform::Variant(lYear)});

  const int32_t count = m_rsRecords->RecordCount();
  std::vector<StoredPeriod> periods;
  periods.reserve(static_cast<std::size_t>(count));
  for (; !m_rsRecords->Eof(); m_rsRecords->MoveNext()) {
    periods.push_back({FieldNumber(*m_rsRecords, "FPeriod"), FieldDate(*m_rsRecords, "FStartdate"),
                       FieldDate(*m_rsRecords, "FEnddate")});
  }
  m_rsRecords.reset();
  try {
    ShowYearPeriods(lYear, periods);
  } catch (const platform::Error&) {
    qr.SetRowCount(1);
    throw;
  }
}

void frmFiscal::ShowYearPeriods(int32_t lYear, const std::vector<StoredPeriod>& periods) {
  ClearEditRecord();  // edits of the year shown before are saved or dropped by now
  const double twipsPerPixel = platform::Ui().TwipsPerPixelX();
  qr.SetColWidth(1, static_cast<float>(kPeriodColumnPixels * twipsPerPixel));
  qr.SetColWidth(2, static_cast<float>(kStartColumnPixels * twipsPerPixel));

  const auto count = static_cast<int32_t>(periods.size());
  qr.SetRowCount(count + 1);
  qr.Cell(1, 1).SetCellText(GetResStringInContext("period column", "会计期间"));
  qr.Cell(1, 2).SetCellText(GetResString("开始时间"));

  std::vector<platform::Date> starts;
  for (const StoredPeriod& period : periods) starts.push_back(period.start);
  const bool calendarMonths = periods::FollowsCalendarMonths(starts, lYear);
  for (int32_t r = 2; r <= count + 1; ++r) {
    const StoredPeriod& period = periods[static_cast<std::size_t>(r - 2)];
    qr.Cell(r, 1).SetCellText(period.number);
    qr.Cell(r, 2).SetCellText(period.start);
    qr.Cell(r, 2).SetCellData(platform::Variant(period.end));
    qr.Cell(r, 2).SetCellMarked(true);
  }

  if (qr.Enabled()) qr.SetFocus();
  qr.SetOption(3, 4);
  m_strSavedDates = GetPeriodDates(false);

  // Each change below runs that control's Click handler at once.
  switch (periods::LayoutOfStored(count, calendarMonths)) {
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

  if (periods::LayoutIsFree(m_bClosed, platform::LeadingNumber(txtCurYear.Text()) == lYear, chkMonth.Value() != 0)) {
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
