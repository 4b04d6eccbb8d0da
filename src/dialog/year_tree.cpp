// The fiscal-year tree: opening the database, having the period updater
// provide the start year, listing the years from the start year on, and the
// start year's up-down.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/host_component_interfaces.h"
#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "periods/ledger_values.h"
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

// Pass on. A new connection, the start-year limit and the period updater:
// answers the year to list from. A start year past the limit fails with the
// limit's message as its description.
int32_t frmFiscal::ProvideYearPeriods(int32_t lCurYear, int32_t lShowYear) {
  // The connection in use goes only once its successor is open: a file or
  // server that is busy right now must not leave the dialog without one.
  m_cnConnection = contracts::OpenConnection(m_strConnectString);

  // The start year may not lie after the last stored year, as the message
  // says; the first fill is never refused.
  m_rsRecords = m_cnConnection->Query("SELECT Max(FYear) FROM t_perioddate");
  const platform::Variant maxYear = m_rsRecords->Field(0);
  // Read as a number only when there is a year to compare.
  const std::optional<double> lastStored =
      lCurYear == 0 || maxYear.IsNull() ? std::nullopt : std::optional<double>(maxYear.ToDouble());
  if (periods::StartYearPastLastStored(lCurYear, lastStored)) {
    m_rsRecords.reset();
    throw platform::Error(platform::kErrInvalidCall,
                          localisation::FormatResString("启用会计年度不能大于%1", {platform::Trim(maxYear.ToText())}),
                          "frmFiscal");
  }

  auto updater = platform::CreateObject<contracts::IPeriodUpdater>(contracts::kProgIdPeriodUpdater);
  if (lCurYear == 0) {
    lCurYear = periods::StartYearOfEntry(GetProfile("GL", "StartYear"));
    // Whether any year is stored: the first row answers it, where counting
    // every row would read the whole table of a long-lived account set.
    m_rsRecords = m_cnConnection->Query("select FYear from t_PeriodDate where FYear is not null", {}, 1);
    if (m_rsRecords->Eof()) {
      std::string noDates;
      const int32_t year = periods::FirstYearToLayOut(lCurYear, platform::Date::Today().Year());
      updater->ModifyPeriodDate(m_strConnectString, year, noDates);
    }
    m_rsRecords.reset();
    lCurYear = 0;
  } else {
    updater->AddDate(m_strConnectString, lCurYear);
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
  m_rsRecords = m_cnConnection->Query("SELECT distinct(FYear) FROM t_perioddate where FYear>= ? order by FYear",
                                      {platform::Variant(lCurYear)}, kMaxYearNodes);

  EnsureLoaded();  // the first touch of the tree creates the window
  tvwPeriod.Nodes().Clear();
  tvwPeriod.Nodes().Add("", "All", GetResStringInContext("year tree", "会计期间"), "All", "All");
  for (int added = 0; !m_rsRecords->Eof() && added < kMaxYearNodes; ++added) {
    const std::string year = platform::Trim(m_rsRecords->Field(0).ToText());
    tvwPeriod.Nodes().Add("All", year + "a", year, "Closed", "Open");
    m_rsRecords->MoveNext();
  }
  m_rsRecords.reset();
  bFilled = true;

  if (bSelect) {
    const std::string key = std::to_string(lCurYear) + "a";
    tvwPeriod.Nodes().Item(key).EnsureVisible();
    tvwPeriod.Nodes().Item(key).SetSelected(true);
    m_strSavedDates = GetPeriodDates(false);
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

// The step is settled before anything is asked: a year that the limit
// refuses, or that the updater cannot provide (a failure, a lock held
// elsewhere, a year that would overlap its neighbours), puts the box back on
// the start year it showed, and nothing is asked, saved, added or deleted. Once the year is provided, pending edits are
// asked about over the usable dialog; a failing save is shown and then treated
// like a refused one: the new start year is listed and loaded all the same.
// The tree and the pointer are put back however the rebuild ends.
void frmFiscal::udCurYear_Change() {
  int32_t listFrom = 0;
  std::optional<RebuildCursor> cursor(std::in_place, *this);
  try {
    listFrom = ProvideYearPeriods(platform::ToInt32(txtCurYear.Text()), 0);
  } catch (const platform::Error& error) {
    cursor.reset();
    const std::string refused = txtCurYear.Text();
    txtCurYear.SetText(m_strShownStartYear);
    // A year that cannot be laid out between its stored neighbours.
    if (IsOverlapRefusal(error)) {
      ShowWarning(OverlapMessage(error, platform::LeadingNumber(refused)));
    } else {
      ShowRefreshFailure(error);
    }
    return;
  }
  m_strShownStartYear = txtCurYear.Text();

  if (HasUnsavedDates()) {
    cursor.reset();
    try {
      if (AskToSave()) SavePro();
    } catch (const platform::Error& error) {
      ShowFailure(error);
    }
    cursor.emplace(*this);
  }
  try {
    bool filled = false;
    ListYearsFrom(listFrom, true, filled);
  } catch (const platform::Error& error) {
    ShowRefreshFailure(error);
  }
}

}  // namespace ostrel::dialog
