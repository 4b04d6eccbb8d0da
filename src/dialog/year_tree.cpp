// The fiscal-year tree: opening the database, having the period updater
// provide the start year, listing the years from the start year on, and the
// start year's up-down.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/host_component_interfaces.h"
#include "contracts/period_store.h"
#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "periods/start_year_entry.h"
#include "periods/validation.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui_backend.h"

namespace ostrel::dialog {

namespace {

using localisation::GetResString;
using localisation::GetResStringInContext;

constexpr int kMaxYearNodes = 50;

// Shows the hourglass and hides the tree while it is rebuilt, and puts both
// back however the rebuild ends.
class RebuildCursor {
 public:
  explicit RebuildCursor(frmFiscal& form) : m_form(form) {
    m_form.SetPointer(platform::MousePointer::Hourglass);
    m_form.tvwPeriod.SetVisible(false);
  }
  ~RebuildCursor() {
    m_form.tvwPeriod.SetVisible(true);
    m_form.SetPointer(platform::MousePointer::Arrow);
  }
  RebuildCursor(const RebuildCursor&) = delete;
  RebuildCursor& operator=(const RebuildCursor&) = delete;

 private:
  frmFiscal& m_form;
};

}  // namespace

// One handler: the first failure ends the work and is shown in one warning
// box; the answer is what was reached by then (True once the tree is filled).
bool frmFiscal::RefreshPeriodDate(int32_t lCurYear, int32_t lShowYear) {
  bool result = false;
  try {
    const bool firstFill = lCurYear == 0;
    OpenWithStartYearLimit(lCurYear);
    const int32_t listFrom = ProvideYearPeriods(lCurYear, lShowYear);
    ListYearsFrom(listFrom, !firstFill || lShowYear != 0, result);
  } catch (const platform::Error& error) {
    ShowRefreshFailure(error);
  }
  return result;
}

void frmFiscal::ShowRefreshFailure(const platform::Error& error) {
  if (error.Number() == platform::kErrTableMissing) {
    ShowWarning(GetResString("该账套不是最新版本的账套，请升级后再设置会计期间!"));
  } else {
    ShowFailure(error);  // a lock wait that ran out is told as the busy message
  }
}

// Pass on. A new connection and the start-year limit: a start year past the
// limit fails with the limit's message as its description.
void frmFiscal::OpenWithStartYearLimit(int32_t lCurYear) {
  // The connection in use goes only once its successor is open: a file or
  // server that is busy right now must not leave the dialog without one.
  m_cnConnection = contracts::OpenConnection(m_strConnectString);

  // The start year may not lie after the last stored year, as the message
  // says; the first fill is never refused.
  const platform::Variant maxYear = contracts::PeriodStore(*m_cnConnection).LastStoredYear();
  // Read as a number only when there is a year to compare.
  const std::optional<double> lastStored =
      lCurYear == 0 || maxYear.IsNull() ? std::nullopt : std::optional<double>(maxYear.ToDouble());
  if (periods::StartYearPastLastStored(lCurYear, lastStored)) {
    throw platform::Error(platform::kErrInvalidCall,
                          localisation::FormatResString("启用会计年度不能大于%1", {platform::Trim(maxYear.ToText())}),
                          "frmFiscal");
  }
}

// Pass on. The period updater: answers the year to list from.
int32_t frmFiscal::ProvideYearPeriods(int32_t lCurYear, int32_t lShowYear) {
  if (!m_cnConnection) throw platform::Error(platform::kErrInvalidCall, "没有打开的数据库连接", "frmFiscal");
  auto updater = platform::CreateObject<contracts::IPeriodUpdater>(contracts::kProgIdPeriodUpdater);
  if (lCurYear == 0) {
    lCurYear = periods::StartYearOfEntry(GetProfile("GL", "StartYear"));
    // Whether any year is stored: the first row answers it, where counting
    // every row would read the whole table of a long-lived account set.
    if (!contracts::PeriodStore(*m_cnConnection).AnyYearStored()) {
      std::string noDates;
      const int32_t year = periods::FirstYearToLayOut(lCurYear, platform::Date::Today().Year());
      updater->ModifyPeriodDate(m_strConnectString, year, noDates);
    }
    lCurYear = 0;
  } else {
    AddYearForStep(*updater, lCurYear);
  }
  updater.reset();

  if (lCurYear == 0) {
    const int32_t profileYear = periods::StartYearOfEntry(GetProfile("GL", "StartYear"));
    lCurYear = periods::YearToList(lShowYear, profileYear, platform::Date::Today().Year());
  }
  return lCurYear;
}

// Pass on. Lists the years from lCurYear on (bFilled turns True once the tree
// is filled) and, with bSelect, selects and loads lCurYear.
void frmFiscal::ListYearsFrom(int32_t lCurYear, bool bSelect, bool& bFilled) {
  const std::vector<std::string> years = contracts::PeriodStore(*m_cnConnection).YearsFrom(lCurYear, kMaxYearNodes);

  EnsureLoaded();  // the first touch of the tree creates the window
  tvwPeriod.Nodes().Clear();
  tvwPeriod.Nodes().Add("", "All", GetResStringInContext("year tree", "会计期间"), "All", "All");
  for (const std::string& year : years) tvwPeriod.Nodes().Add("All", year + "a", year, "Closed", "Open");
  bFilled = true;

  if (bSelect) {
    const std::string key = std::to_string(lCurYear) + "a";
    tvwPeriod.Nodes().Item(key).EnsureVisible();
    tvwPeriod.Nodes().Item(key).SetSelected(true);
    m_shownYear.MarkSaved();
    // Landing on the year shown loads it again: the question came before the
    // refresh, and what was not saved then is discarded, not taken as saved.
    if (tvwPeriod.Tag() == key) tvwPeriod.SetTag("");
    try {
      tvwPeriod_NodeClick(tvwPeriod.Nodes().Item(key));
    } catch (const platform::Error&) {
      // The years listed now may not hold the year shown before.
      ShowNoYear();
      throw;
    }
  }
}

// A step in three stages, each of which may leave the box on the start year
// it showed before (m_strShownStartYear), with nothing added or deleted:
//  1. the start-year limit: a refusal is told and nothing is asked;
//  2. pending edits (an edit left open is ended first) are asked about, and
//     Yes saves them; a save that is refused (told by SavePro) or fails (told
//     here) cancels the step, and the grid keeps the year and its edits;
//  3. the updater provides the new year from what is stored now, saved edits
//     included; a failure, a lock held elsewhere or a year that would overlap
//     its neighbours is told and puts the box back, and what was saved stays.
// Only then is the tree listed from the new year and the year loaded. The
// tree and the pointer are put back however the step ends.
void frmFiscal::udCurYear_Change() {
  FinishOpenEdit();
  const std::string stepped = txtCurYear.Text();
  const auto stepBack = [this] { txtCurYear.SetText(m_strShownStartYear); };
  int32_t year = 0;
  std::optional<RebuildCursor> cursor(std::in_place, *this);
  try {
    year = platform::ToInt32(stepped);
    OpenWithStartYearLimit(year);
  } catch (const platform::Error& error) {
    cursor.reset();
    stepBack();
    ShowRefreshFailure(error);
    return;
  }

  if (HasUnsavedDates()) {
    cursor.reset();
    bool saved = true;
    try {
      if (AskToSave()) saved = SaveBeforeStep(year);
    } catch (const platform::Error& error) {
      saved = false;
      ShowFailure(error);
    }
    if (!saved) {
      stepBack();
      return;
    }
    cursor.emplace(*this);
  }

  int32_t listFrom = 0;
  try {
    listFrom = ProvideYearPeriods(year, 0);
  } catch (const platform::Error& error) {
    cursor.reset();
    stepBack();
    // A year that cannot be laid out between its stored neighbours.
    if (IsOverlapRefusal(error)) {
      ShowWarning(OverlapMessage(error, platform::LeadingNumber(stepped)));
    } else {
      ShowRefreshFailure(error);
    }
    return;
  }
  m_strShownStartYear = stepped;
  try {
    bool filled = false;
    ListYearsFrom(listFrom, true, filled);
  } catch (const platform::Error& error) {
    ShowRefreshFailure(error);
  }
}

// Pass on, like SavePro. A commit deletes the years before the start year it
// is saved under, and the ledger's entries must describe that year's stored
// periods. The save therefore stores the new start year only when the step
// goes down onto a stored year; otherwise (a step up, or a year the updater
// has still to add) it stores the start year shown before the step, so that
// the year whose edits it saves is never deleted by it and the entries
// describe periods that exist. The next OK stores the new start year.
bool frmFiscal::SaveBeforeStep(int32_t lNewYear) {
  if (!m_cnConnection) throw platform::Error(platform::kErrInvalidCall, "没有打开的数据库连接", "frmFiscal");
  const bool down = lNewYear < platform::LeadingNumber(m_strShownStartYear);
  const bool stored = down && contracts::PeriodStore(*m_cnConnection).YearStored(lNewYear);
  if (stored) return SavePro();
  struct BoxBack {
    platform::TextBox& box;
    std::string text;
    ~BoxBack() { box.SetText(text); }
  } back{txtCurYear, txtCurYear.Text()};
  txtCurYear.SetText(m_strShownStartYear);
  return SavePro();
}

}  // namespace ostrel::dialog
