// frmFiscal: the modal dialog "会计期间", the adapter between its controls and
// the period engine (periods/): it reads the controls into the engine's data,
// writes the engine's answers back and shows the messages; the rules are the
// engine's. The year shown is typed data (periods::ShownYear, m_shownYear),
// which the dialog writes into the grid's cells and never reads back out of
// them, except for the text a person types; the rest of the dialog's state
// lives in the fields and control models below, under the names the rest of
// the suite knows. The code is split by concern
// over several sources:
//   frm_fiscal.cpp          construction, controls, Load/Activate/Unload, OK, Close, GetProfile
//   year_tree.cpp           RefreshPeriodDate (OpenWithStartYearLimit, ProvideYearPeriods,
//                           ListYearsFrom), udCurYear_Change (SaveBeforeStep)
//   year_load.cpp           tvwPeriod_NodeClick (ShowNode, SaveYearShown), LoadYearPeriods,
//                           ShowYearPeriods, ShowNoYear
//   layouts.cpp             opt12/opt13/chkMonth handlers, FillGridDates, LockPeriodCells
//   shown_cells.cpp         ShowPeriodCells: the year shown written into the grid
//   period_strings.cpp      StartTexts, GetPeriodDates, HasUnsavedDates
//   editing.cpp             qr_CellEvent, the edit record, FinishOpenEdit and a dropped edit's notice
//   validate_commit.cpp     ValidateAndCommit, OverlapMessage
//   saving.cpp              SavePro in its steps (SaveRun), RebuildBalanceCheck
//   save_baseline.cpp       what a save may replace, as the dialog last saw it stored
//   reconnect.cpp           ReconnectIfLost
//   unconfirmed_save.cpp    AdoptUnconfirmedSave: a save whose COMMIT got no answer
//   added_year.cpp          AddYearForStep: a step's year under the save's lock, journaled
//   journal_user.cpp        who the journal names
//   login_context.cpp       LoginContext: m_sToParse parsed once
//   start_year_settings.cpp ReadStartYearPeriods, StartYearRefusal
//   tool_tips.cpp           what a period's cells and the locked controls say when pointed at
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/database.h"
#include "contracts/host_component_interfaces.h"
#include "dialog/save_baseline.h"
#include "login/cparse.h"
#include "periods/ledger_values.h"
#include "periods/shown_year.h"
#include "platform/controls.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/form.h"
#include "platform/period_grid.h"
#include "platform/variant.h"

namespace ostrel::dialog {

// The grid shows period p in row p + 1, under its header row: the dialog's one
// map between the two, for the engine speaks period numbers only.
inline int32_t RowOfPeriod(int32_t period) {
  return period + 1;
}
inline int32_t PeriodOfRow(int32_t row) {
  return row - 1;
}

class frmFiscal : public platform::Form {
 public:
  frmFiscal();
  ~frmFiscal() override;

  // --- public members (set and read by Application::WinShow) ---
  bool m_bSaveSet = false;
  std::string m_strConnectString;
  std::string m_sToParse;
  // m_sToParse parsed once (login::ReadLoginContext): WinShow hands the
  // context it parsed; a dialog given only m_sToParse reads it on first use.
  void SetLoginContext(std::shared_ptr<const login::CParse> parsed);
  const login::CParse& LoginContext();

  std::string GetProfile(const std::string& category, const std::string& Key);
  bool RefreshPeriodDate(int32_t lCurYear, int32_t lShowYear);
  bool SavePro();

  // --- controls, in focus order where they take the focus ---
  platform::Label Label7{"Label7"};
  platform::TextBox txtCurYear{"txtCurYear"};
  platform::UpDown udCurYear{"udCurYear", txtCurYear};
  platform::Label Label8{"Label8"};
  platform::TextBox txtCurPeriod{"txtCurPeriod"};
  platform::UpDown udCurPeriod{"udCurPeriod", txtCurPeriod};
  platform::Frame Frame1_0{"Frame1", 0};
  platform::Label Label2{"Label2"};
  platform::CheckBox chkMonth{"chkMonth"};
  platform::Label Label1{"Label1"};
  platform::OptionGroup m_optGroup;
  platform::OptionButton opt12{"opt12", m_optGroup};
  platform::OptionButton opt13{"opt13", m_optGroup};
  platform::TreeView tvwPeriod{"tvwPeriod"};
  platform::PeriodGrid qr{"qr"};
  platform::Frame Frame1_1{"Frame1", 1};
  platform::CommandButton cmdOK{"cmdOK"};
  platform::CommandButton cmdCancel{"cmdCancel"};
  platform::ImageList ilCompany{"ilCompany"};

  // --- event handlers (wired to the controls in the constructor) ---
  void Form_Load();
  void Form_Activate();
  void Form_Unload();
  void cmdOK_Click();
  void cmdCancel_Click();
  void udCurYear_Change();
  void tvwPeriod_NodeClick(platform::TreeNode& Node);
  void opt12_Click();
  void opt13_Click();
  void chkMonth_Click();
  void qr_CellEvent(int32_t code, int32_t row, int32_t col, int32_t source);

  // Whether the dates shown differ from what was last loaded or saved
  // (periods::ShownYear::IsDirty): what Close, another year's node and a new
  // start year ask about.
  bool HasUnsavedDates();
  // The edit record of the year shown, read-only: what the module checks of a
  // closed ledger would be told (the design's m_lChangedRow is the grid row of
  // its period).
  periods::EditRecord CurrentEditRecord() const;

 protected:
  void OnLoad() override { Form_Load(); }
  void OnActivate() override { Form_Activate(); }
  void OnUnload() override { Form_Unload(); }

 private:
  // --- working state ---
  std::unique_ptr<contracts::Connection> m_cnConnection;
  std::unique_ptr<contracts::Recordset> m_rsRecords;
  bool m_bClosed = false;
  // The year shown: its periods, layout, edit record and the starts as last
  // loaded or saved, which stand for the design's m_strSavedDates and edit
  // fields (m_lChangedRow, m_dtOldBegin, ...).
  periods::ShownYear m_shownYear;
  // The MonthDayList of the start year that a save writes (GetPeriodDates(True)).
  std::string m_strPeriodDates;
  // Grid row of the period a refusal of ValidateAndCommit names; 0 when it
  // names none. SavePro selects that row once the person has read why.
  int32_t m_lRefusedRow = 0;
  // The multiplier of ICBal.FCheck the last rebuild chose (0 before one).
  int32_t m_lCheckMultiplier = 0;

  // --- the controls mapped to the period engine ---
  void LoadYearPeriods(int32_t lYear);
  void FillGridDates(const std::vector<platform::Date>& colDates);
  // Writes the periods from `first` on into the grid: number, start and the
  // end attached to it (shown_cells.cpp).
  void ShowPeriodCells(int32_t first);
  void LockPeriodCells(bool bEditable);
  bool LayoutHasYear();                   // a year is shown for the layout controls to lay out
  void DisableLayoutWithoutYear();        // the layout controls take no click while no year is shown
  void ClampStartPeriod();                // the start period within udCurPeriod's maximum, for the start year
  std::vector<std::string> StartTexts();  // the starts of the year shown as texts
  std::string GetPeriodDates(bool bMonthDay);
  void SetEditRecord(const periods::EditRecord& record);
  // The edit record describes the earliest edit of the year shown since it
  // was loaded or last committed; cleared at both.
  void ClearEditRecord();
  std::string ValidateAndCommit();
  // SavePro's steps, one run of a save (saving.cpp).
  friend class SaveRun;
  bool RebuildBalanceCheck();
  // The rebuild, its failure raised: what a save and a start-year step call.
  void RebuildBalanceCheckOrRaise();
  periods::StartYearPeriods ReadStartYearPeriods();
  std::string StartYearRefusal(const periods::StartYearPeriods& periods);

  // Before a control acts on the grid: an edit the person left open is ended
  // as Enter ends it, in the year and cell it was typed into, so that the
  // unsaved-changes question covers it; typing the edit refuses is told.
  void FinishOpenEdit();
  // The grid closed an edit without taking it (platform::PeriodGrid::EditDropped).
  void TellDroppedEdit(int32_t row, const std::string& typed);
  // Set by qr_CellEvent when it refuses the edit it ends.
  bool m_bEditRefused = false;

  // Helpers shared by the handlers of this dialog.
  void ShowWarning(const std::string& text);  // warning icon, OK, the dialog's title
  // A failure's description in a warning; a lock or connect wait that ran out
  // reads as the account set being busy, in the person's language.
  void ShowFailure(const platform::Error& error);
  // The first activation's reading of the profile and selection of the start
  // year; a lock wait that ran out leaves it.
  void ActivateFromProfile();
  bool AskToSave();                        // "是否保存修改？": true on Yes
  int16_t ShownYear();                     // the selected node's year
  bool ShownYearIsStartYear();             // the selected node's text equals txtCurYear's
  std::string PeriodToolTip(int32_t row);  // start, end and days of a period row; why it is locked
  void SetLockedBoxTips();                 // why the start year and period cannot be changed

  // The refresh in its parts: a new connection and the start-year limit,
  // providing the start year's periods, and listing (and loading) the years.
  // udCurYear_Change asks about pending edits, and saves them, after the
  // limit and before the periods are provided.
  void OpenWithStartYearLimit(int32_t lCurYear);
  int32_t ProvideYearPeriods(int32_t lCurYear, int32_t lShowYear);
  // The updater's AddDate of a step's year, under the save's lock and with
  // its journal entry (added_year.cpp).
  void AddYearForStep(contracts::IPeriodUpdater& updater, int32_t& lCurYear);
  // The save after Yes to a start-year step; false when it was refused
  // (told already). It stores the new start year only for a step down onto a
  // stored year, else the start year shown before the step (see there).
  bool SaveBeforeStep(int32_t lNewYear);
  void ListYearsFrom(int32_t lCurYear, bool bSelect, bool& bFilled);
  void ShowRefreshFailure(const platform::Error& error);
  // The period updater's refusal of a year that would overlap a stored
  // neighbour, and its message naming both years and the dates.
  static bool IsOverlapRefusal(const platform::Error& e);
  static std::string OverlapMessage(const platform::Error& e, double year);

  // A year's stored period as the load reads it, before the grid is written.
  struct StoredPeriod {
    platform::Variant number;
    platform::Date start;
    platform::Date end;
  };
  void ShowYearPeriods(int32_t lYear, const std::vector<StoredPeriod>& periods);
  void ShowNoYear();
  // The node-click handling after the open edit is ended, and the save of
  // the year shown (false when it was refused). A refused or failed save
  // keeps the year shown: the tree's tag names it and its node is selected
  // again (KeepYearShown). The year shown is m_shownYear's, whose node key
  // is ShownYearKey ("" for none); the tag is not, as it holds the root's key
  // while the root is handled.
  void ShowNode(platform::TreeNode& Node);
  bool SaveYearShown();
  void KeepYearShown();
  std::string ShownYearKey() const;

  bool m_bActivated = false;  // the profile is read on the first activation only

  // m_sToParse as last parsed (LoginContext).
  std::shared_ptr<const login::CParse> m_oLoginContext;

  // No lost update: what this dialog loaded or last saved, which a save
  // compares with the database before it writes.
  SaveBaseline m_saveBaseline;
  // A connection to the server that broke is replaced once, on the next
  // save or load; a failure to reconnect reaches the caller.
  void ReconnectIfLost();
  // Runs the first statement of a save or load, once more on a new
  // connection when it failed because the connection had broken.
  void ReconnectingOnce(const std::function<void()>& firstStep);
  // A save whose COMMIT got no answer (the connection broke while it was
  // under way): what it would have left, for the next save to look for
  // once it holds the lock on a new connection (unconfirmed_save.cpp).
  struct UnconfirmedSave {
    SaveBaseline baseline;                    // the baseline the save would have left
    std::optional<int64_t> journalId;         // its journal entry, when it wrote one
    std::vector<platform::Date> savedStarts;  // the starts it wrote, saved once it counts
    bool datesChanged = false;                // it committed the periods
    bool ledgerWritten = false;               // it wrote the ledger's entries
    bool writes = false;                      // it was a save (m_bSaveSet)
    std::string curYear;                      // txtCurYear and txtCurPeriod as saved
    std::string curPeriod;
  };
  std::optional<UnconfirmedSave> m_unconfirmedSave;
  // Inside a save's lock: whether the unconfirmed save is what the database
  // holds; if so it counts as done (baseline, saved dates, m_bSaveSet, the
  // boxes' tags) and the person is told. Clears m_unconfirmedSave either way.
  bool AdoptUnconfirmedSave();
  // The start year that txtCurYear showed before the person's latest step,
  // to go back to when the step is refused.
  std::string m_strShownStartYear;
};

}  // namespace ostrel::dialog
