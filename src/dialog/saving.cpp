// Saving the settings: the period commit when the dates changed, the ledger's
// profile entries and the rebuild of ICBal's check column, as one run of named
// steps (SaveRun) inside one transaction.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contracts/account_set_reader.h"
#include "contracts/account_snapshot.h"
#include "contracts/dialect.h"
#include "contracts/host_component_interfaces.h"
#include "contracts/period_number_index.h"
#include "contracts/save_gate.h"
#include "contracts/save_journal.h"
#include "contracts/save_scope.h"
#include "dialog/frm_fiscal.h"
#include "dialog/journal_user.h"
#include "dialog/save_baseline.h"
#include "localisation/finding_texts.h"
#include "localisation/mdl_language.h"
#include "periods/guarded_years.h"
#include "periods/ledger_values.h"
#include "periods/save_plan.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui_backend.h"

namespace ostrel::dialog {

namespace {

using localisation::GetResString;
using platform::Variant;

constexpr const char* kSaveProSource = "    frmFiscal::SavePro()";

// The year before which the commit's batch deletes every stored year: the
// start year, converted as strictly as the commit converts it (a text that is
// no number fails the commit, which then journals nothing).
std::optional<int32_t> CommitDeletesBefore(const std::string& startYearText) {
  try {
    return platform::ToInt32(startYearText);
  } catch (const platform::Error&) {
    return std::nullopt;
  }
}

// Why the gate refused a save: the first rule it would break, where and how,
// in the person's language, and how many more there are.
std::string GateRefusal(const std::vector<periods::Finding>& findings) {
  const periods::Finding& first = findings.front();
  const localisation::FindingText text = localisation::TellFinding(first, localisation::HostLanguageTexts());
  std::string message = localisation::FormatResString(
      "本次修改未保存：保存后的会计期间将违反规则 %1。%2：%3。请改正后再保存。",
      {Variant(static_cast<int32_t>(first.rule)), Variant(text.where), Variant(text.what)});
  if (findings.size() > 1) {
    message +=
        localisation::FormatResString("（另有 %1 处问题）", {Variant(static_cast<int32_t>(findings.size() - 1))});
  }
  return message;
}

// ICBal's check as a rebuild found it: before it changed anything, and as
// it stands after (known only when the rebuild had nothing to change).
struct InspectedCheck {
  std::optional<periods::BalanceCheckColumn> before;
  std::optional<periods::BalanceCheckColumn> kept;
};

// The rebuild of ICBal.FCheck on `connection`, with the multiplier it chose
// left in `multiplier`: answers its failure, none when it is done. `seen`,
// when given, receives what the rebuild found of ICBal's check.
std::optional<platform::Error> RebuildCheckColumn(contracts::Connection* connection, int32_t& multiplier,
                                                  InspectedCheck* seen = nullptr) {
  try {
    if (seen) *seen = {};
    if (!connection) throw platform::Error(platform::kErrInvalidCall, "数据库连接未打开", "frmFiscal");
    const contracts::Dialect& dialect = connection->GetDialect();
    // 13 when any stored year has a period 13, else 12: FCheck orders every
    // stored period, whatever layout the start year (PeriodCount) or the year
    // shown has.
    multiplier = contracts::Period13Stored(*connection) ? 13 : 12;
    contracts::BalanceCheckState inspected;
    const std::vector<contracts::Statement> statements =
        dialect.RebuildBalanceCheckInspecting(*connection, multiplier, inspected);
    connection->ExecuteBatch(statements);
    if (seen) {
      seen->before = contracts::BalanceColumnOf(inspected);
      if (statements.empty()) seen->kept = seen->before;
    }
    return std::nullopt;
  } catch (const platform::Error& error) {
    return error;
  }
}

}  // namespace

// One run of SavePro, step by step: Plan, Baseline, Validate, Write, Check,
// Journal, Commit, then Finish. A step that refuses answers the refusal's
// text (empty: go on) and the run stops there; a step that fails throws.
// Nothing is stored before Commit: the transaction of Plan's lock holds every
// write, and a refusal or failure takes all of it back.
class SaveRun {
 public:
  explicit SaveRun(frmFiscal& form) : m_form(form), m_savedDatesBefore(form.m_shownYear.SavedStarts()) {}

  bool Run() {
    try {
      Plan();
      if (EarlierSaveCoversThis()) return true;
      if (std::string refusal = Baseline(); !refusal.empty()) return Refuse(refusal);
      if (std::string refusal = Validate(); !refusal.empty()) return Refuse(refusal);
      Write();
      if (std::string refusal = Check(); !refusal.empty()) return Refuse(refusal);
      Journal();
      Commit();
      Finish();
      return true;
    } catch (platform::Error& e) {
      Fail(e);
      throw;
    }
  }

 private:
  // The lock, and the plan decided from what the dialog shows. The journal's
  // "before" and the gate's invariants are read inside the lock, so that they
  // are what this save replaces: the years it writes, and those its commit
  // deletes.
  void Plan() {
    frmFiscal& f = m_form;
    f.ReconnectIfLost();
    if (f.m_cnConnection) f.ReconnectingOnce([&] { m_scope.emplace(*f.m_cnConnection, f.m_strConnectString); });
    m_plan = periods::PlanSave(f.m_shownYear.Count() > 0, f.HasUnsavedDates(), f.m_bClosed);
    m_savedYears = periods::GuardedYears(f.txtCurYear.Text(), f.tvwPeriod.Tag());
    if (!m_scope) return;
    // The period-13 probe of the rebuild and the gate is a lookup only with
    // this index; an account set made before it gets it here.
    contracts::AddPeriodNumberIndexIfMissing(*f.m_cnConnection);
    // One read for the gate and the journal: the gate's rows, and with them
    // those the commit deletes and the profile rows the journal compares.
    const std::optional<int32_t> deletesBelow =
        m_plan.commitPeriods ? CommitDeletesBefore(f.txtCurYear.Text()) : std::nullopt;
    // An open ledger's save rebuilds ICBal's check and inspects it first:
    // the gate takes the state before the save from there.
    m_gate.emplace(*f.m_cnConnection, m_savedYears,
                   contracts::GateSharedRows{deletesBelow, true, m_plan.writeLedgerEntries});
    m_journal.emplace(*f.m_cnConnection, m_savedYears, deletesBelow, m_gate->RowsBefore());
  }

  // A save before this one whose COMMIT got no answer and that is stored
  // counts as done; when the dialog holds nothing since, there is nothing
  // more to write.
  bool EarlierSaveCoversThis() {
    frmFiscal& f = m_form;
    const bool covers = [&] {
      if (!m_scope || !f.m_unconfirmedSave || !f.AdoptUnconfirmedSave()) return false;
      m_savedDatesBefore = f.m_shownYear.SavedStarts();
      return !periods::SettingsChanged(
          f.HasUnsavedDates(), {f.txtCurYear.Text(), f.txtCurYear.Tag(), f.txtCurPeriod.Text(), f.txtCurPeriod.Tag()});
    }();
    if (!covers) f.m_unconfirmedSave.reset();
    return covers;
  }

  // What the save would replace is what the dialog last saw stored, and the
  // grid shows a year at all.
  std::string Baseline() {
    frmFiscal& f = m_form;
    if (m_plan.refuseEmptyGrid) {
      // An empty grid shows no year (none is stored for the start year, or its
      // load failed): the ledger's entries would describe no periods at all.
      return localisation::FormatResString("启用会计年度%1没有会计期间，不能保存。", {Variant(f.txtCurYear.Text())});
    }
    // The journal has just read the same rows, in this transaction and lock.
    if (m_scope && m_plan.compareWithStored &&
        !f.m_saveBaseline.UnchangedIn(m_journal->RowsBefore(), m_savedYears, m_plan.writeLedgerEntries)) {
      // Inside the save's lock: another user saved since this dialog read
      // what it would now replace.
      return GetResString("其他用户已修改了这些会计期间设置，本次修改未保存。请重新打开对话框查看其修改。");
    }
    return {};
  }

  // The start year's periods as the ledger's entries will describe them, then
  // the shown year's dates validated and committed when they changed.
  std::string Validate() {
    frmFiscal& f = m_form;
    if (m_plan.checkStartYear) {
      // Refused before anything is written. The commit below changes the start
      // year only when the grid shows it, so what is read now is what the
      // entries will describe.
      m_startYear = f.ReadStartYearPeriods();
      if (std::string refusal = f.StartYearRefusal(m_startYear); !refusal.empty()) return refusal;
    }
    if (!m_plan.commitPeriods) return {};
    m_datesChanged = true;
    return f.ValidateAndCommit();
  }

  // An open ledger's profile entries, then the check column rebuilt over the
  // periods as they now stand.
  void Write() {
    frmFiscal& f = m_form;
    if (!m_plan.writeLedgerEntries) return;
    // The start year's periods, not those of the year shown.
    f.m_strPeriodDates = m_startYear.monthDays;
    const std::vector<periods::LedgerEntry> entries = periods::LedgerValues(
        {f.txtCurYear.Text(), f.txtCurYear.Tag(), f.txtCurPeriod.Text(), f.txtCurPeriod.Tag()}, m_startYear);
    auto profile = platform::CreateObject<contracts::ISystemProfile>(contracts::kProgIdSystemProfile);
    for (const periods::LedgerEntry& entry : entries) {
      profile->Setprofile(f.m_sToParse, entry.category, entry.key, entry.value, true);
    }
    if (std::optional<platform::Error> failure =
            RebuildCheckColumn(f.m_cnConnection.get(), f.m_lCheckMultiplier, &m_balanceSeen)) {
      throw *failure;
    }
  }

  // Everything is written and nothing committed: a save that would break a
  // rule the account set kept is refused like a validation refusal, before
  // the journal has an entry of it.
  std::string Check() {
    frmFiscal& f = m_form;
    if (!m_gate) return {};
    // The rebuild has just looked for a period 13, after the last write of
    // the periods.
    // The rebuild read ICBal's check before its changes, and when it changed
    // nothing that is the check now as well. The rows read serve the journal
    // too: nothing is written after them.
    m_rowsAfter.emplace();
    const std::vector<periods::Finding> findings =
        m_gate->NewFindings(m_plan.writeLedgerEntries ? std::optional(f.m_lCheckMultiplier == 13) : std::nullopt,
                            m_balanceSeen.kept, &*m_rowsAfter, m_balanceSeen.before);
    if (findings.empty()) return {};
    f.m_lRefusedRow = 0;
    return GateRefusal(findings);
  }

  // A closed ledger with unchanged dates writes nothing and is no save, so
  // it has no entry either. The multiplier is the one the rebuild used.
  void Journal() {
    frmFiscal& f = m_form;
    if (!m_journal || !periods::SaveWrites(m_datesChanged, f.m_bClosed)) return;
    const std::optional<int32_t> multiplier =
        m_plan.writeLedgerEntries ? std::optional(f.m_lCheckMultiplier) : std::nullopt;
    m_entry = m_rowsAfter ? m_journal->Append(JournalUserOf(f.LoginContext()), multiplier, *m_rowsAfter)
                          : m_journal->Append(JournalUserOf(f.LoginContext()), multiplier);
  }

  // The transaction is committed, with what this save would leave kept for
  // the next one in case the COMMIT gets no answer.
  void Commit() {
    frmFiscal& f = m_form;
    if (!m_scope) return;
    // What this save wrote is what the next one must find.
    // The journal's rows read after the last write serve when they hold
    // every year the baseline noted.
    const contracts::AccountSnapshot* after = m_journal ? m_journal->RowsAfter() : nullptr;
    SaveBaseline saved = after ? f.m_saveBaseline.Reread(*f.m_cnConnection, *after, m_journal->Years())
                               : f.m_saveBaseline.Reread(*f.m_cnConnection);
    m_attempt = frmFiscal::UnconfirmedSave{saved,
                                           m_entry ? std::optional(m_entry->id) : std::nullopt,
                                           f.m_shownYear.SavedStarts(),
                                           m_datesChanged,
                                           m_plan.writeLedgerEntries,
                                           periods::SaveWrites(m_datesChanged, f.m_bClosed),
                                           f.txtCurYear.Text(),
                                           f.txtCurPeriod.Text()};
    m_scope->Commit(std::move(m_entry));
    m_attempt.reset();
    f.m_saveBaseline = std::move(saved);
  }

  // The dialog takes what is stored as saved, and the person is told.
  void Finish() {
    frmFiscal& f = m_form;
    // The edits are stored: the next commit reports only edits made after it.
    if (m_datesChanged) f.ClearEditRecord();
    if (m_plan.writeLedgerEntries) {
      f.txtCurYear.SetTag(f.txtCurYear.Text());
      f.txtCurPeriod.SetTag(f.txtCurPeriod.Text());
    }
    // A closed ledger with unchanged dates wrote nothing: no save to report.
    if (periods::SaveWrites(m_datesChanged, f.m_bClosed)) f.m_bSaveSet = true;
    if (m_datesChanged) {
      platform::Ui().MessageBox(GetResString("会计期间修改成功！"), GetResString("Quorin提示"),
                                platform::MsgButtons::Ok, platform::MsgIcon::Information);
    }
  }

  // Nothing of a refused save stays, and no lock is held while the person
  // reads why; the dialog keeps the person's edits.
  bool Refuse(const std::string& message) {
    frmFiscal& f = m_form;
    m_scope.reset();
    f.m_shownYear.SetSavedStarts(m_savedDatesBefore);
    auto notation = platform::CreateObject<contracts::INotation>(contracts::kProgIdNotation);
    notation->SetMaxBuf(0);
    notation->SetText(message);
    notation->ShowDialog(GetResString("Quorin提示"));
    if (f.m_lRefusedRow >= 2 && f.m_lRefusedRow <= f.qr.RowCount()) f.qr.SelectRow(f.m_lRefusedRow);
    return false;
  }

  // A failure reaches SavePro's caller, worded for the person where it has a
  // meaning of its own.
  void Fail(platform::Error& e) {
    frmFiscal& f = m_form;
    // The periods went back with the rest of the save.
    f.m_shownYear.SetSavedStarts(m_savedDatesBefore);
    // A lock wait ran out: another save of the account set, or a long
    // transaction elsewhere, holds it.
    if (e.Number() == contracts::kErrLockTimeout)
      e.SetDescription(GetResString("该账套正由其他用户保存，请稍后再试。"));
    // The server may have stored the save or not; only a fresh look tells.
    if (e.Number() == contracts::kErrCommitOutcomeUnknown) {
      f.m_unconfirmedSave = std::move(m_attempt);
      e.SetDescription(GetResString("提交保存时与数据库的连接中断，无法确定是否已保存。请重新打开对话框查看结果。"));
    }
    e.SetSource(e.Source() + kSaveProSource);
  }

  frmFiscal& m_form;
  // The saved dates as the save found them: what a refusal or failure puts
  // back.
  std::vector<platform::Date> m_savedDatesBefore;
  periods::SavePlan m_plan;
  std::vector<int32_t> m_savedYears;
  // Declared before the journal and gate: the lock outlives what is read under it.
  std::optional<contracts::SaveScope> m_scope;
  std::optional<contracts::SaveJournal> m_journal;
  std::optional<contracts::SaveGate> m_gate;
  periods::StartYearPeriods m_startYear;
  // ICBal's check as the rebuild found it.
  InspectedCheck m_balanceSeen;
  // What the gate read after the writes, for the journal.
  std::optional<contracts::AccountSnapshot> m_rowsAfter;
  bool m_datesChanged = false;
  std::optional<contracts::JournalEntry> m_entry;
  // What this save would leave, kept when its COMMIT gets no answer.
  std::optional<frmFiscal::UnconfirmedSave> m_attempt;
};

bool frmFiscal::SavePro() {
  // One save is one transaction: the period commit, the profile entries and
  // the rebuild all join it, and any failure or refusal takes all of them back.
  return SaveRun(*this).Run();
}

void frmFiscal::RebuildBalanceCheckOrRaise() {
  if (std::optional<platform::Error> failure = RebuildCheckColumn(m_cnConnection.get(), m_lCheckMultiplier)) {
    throw *failure;
  }
}

bool frmFiscal::RebuildBalanceCheck() {
  // One handler: a failure answers False.
  return !RebuildCheckColumn(m_cnConnection.get(), m_lCheckMultiplier);
}

}  // namespace ostrel::dialog
