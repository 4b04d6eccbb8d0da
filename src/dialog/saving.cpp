// Saving the settings: the period commit when the dates changed, the ledger's
// profile entries and the rebuild of ICBal's check column.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contracts/account_set_reader.h"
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

// The failure RebuildBalanceCheck leaves for SavePro to raise, as the legacy
// runtime's error object kept it. The dialog runs on one thread.
thread_local std::exception_ptr t_pendingRebuildError;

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

}  // namespace

bool frmFiscal::SavePro() {
  // One save is one transaction: the period commit, the profile entries and
  // the rebuild all join it, and any failure or refusal takes all of them back.
  std::vector<platform::Date> savedDatesBefore = m_shownYear.SavedStarts();
  // What this save would leave, kept when its COMMIT gets no answer.
  std::optional<UnconfirmedSave> attempt;
  try {
    ReconnectIfLost();
    std::optional<contracts::SaveScope> scope;
    if (m_cnConnection) ReconnectingOnce([&] { scope.emplace(*m_cnConnection, m_strConnectString); });
    const periods::SavePlan plan = periods::PlanSave(m_shownYear.Count() > 0, HasUnsavedDates(), m_bClosed);
    const std::vector<int32_t> savedYears = periods::GuardedYears(txtCurYear.Text(), tvwPeriod.Tag());
    // The period-13 probe of the rebuild and the gate is a lookup only with
    // this index; an account set made before it gets it here.
    if (scope) contracts::AddPeriodNumberIndexIfMissing(*m_cnConnection);
    // Read inside the lock, so that the journal's "before" is what this save
    // replaces: the years it writes, and those its commit deletes.
    std::optional<contracts::SaveJournal> journal;
    if (scope) {
      journal.emplace(*m_cnConnection, savedYears,
                      plan.commitPeriods ? CommitDeletesBefore(txtCurYear.Text()) : std::nullopt);
    }
    // The invariants as they stand before this save: what it writes may not
    // break one that holds.
    std::optional<contracts::SaveGate> gate;
    if (scope) gate.emplace(*m_cnConnection, savedYears);

    // A save before this one whose COMMIT got no answer and that is stored
    // counts as done; when the dialog holds nothing since, there is nothing
    // more to write.
    if (scope && m_unconfirmedSave && AdoptUnconfirmedSave()) {
      savedDatesBefore = m_shownYear.SavedStarts();
      if (!periods::SettingsChanged(HasUnsavedDates(),
                                    {txtCurYear.Text(), txtCurYear.Tag(), txtCurPeriod.Text(), txtCurPeriod.Tag()})) {
        return true;
      }
    }
    m_unconfirmedSave.reset();

    bool datesChanged = false;
    std::string message;
    periods::StartYearPeriods startYear;
    if (plan.refuseEmptyGrid) {
      // An empty grid shows no year (none is stored for the start year, or its
      // load failed): the ledger's entries would describe no periods at all.
      message = localisation::FormatResString("启用会计年度%1没有会计期间，不能保存。", {Variant(txtCurYear.Text())});
    } else if (scope && plan.compareWithStored &&
               !m_saveBaseline.Unchanged(*m_cnConnection, savedYears, plan.writeLedgerEntries)) {
      // Inside the save's lock: another user saved since this dialog read
      // what it would now replace.
      message = GetResString("其他用户已修改了这些会计期间设置，本次修改未保存。请重新打开对话框查看其修改。");
    } else if (plan.checkStartYear) {
      // Refused before anything is written. The commit below changes the start
      // year only when the grid shows it, so what is read now is what the
      // entries will describe.
      startYear = ReadStartYearPeriods();
      message = StartYearRefusal(startYear);
    }
    if (message.empty() && plan.commitPeriods) {
      datesChanged = true;
      message = ValidateAndCommit();
    }

    // Nothing of a refused save stays, and no lock is held while the person
    // reads why; the dialog keeps the person's edits.
    auto refuse = [&] {
      scope.reset();
      m_shownYear.SetSavedStarts(savedDatesBefore);
      auto notation = platform::CreateObject<contracts::INotation>(contracts::kProgIdNotation);
      notation->SetMaxBuf(0);
      notation->SetText(message);
      notation->ShowDialog(GetResString("Quorin提示"));
      if (m_lRefusedRow >= 2 && m_lRefusedRow <= qr.RowCount()) qr.SelectRow(m_lRefusedRow);
      return false;
    };
    if (!message.empty()) return refuse();

    if (plan.writeLedgerEntries) {
      // The start year's periods, not those of the year shown.
      m_strPeriodDates = startYear.monthDays;
      const std::vector<periods::LedgerEntry> entries = periods::LedgerValues(
          {txtCurYear.Text(), txtCurYear.Tag(), txtCurPeriod.Text(), txtCurPeriod.Tag()}, startYear);

      auto profile = platform::CreateObject<contracts::ISystemProfile>(contracts::kProgIdSystemProfile);
      for (const periods::LedgerEntry& entry : entries) {
        profile->Setprofile(m_sToParse, entry.category, entry.key, entry.value, true);
      }

      RebuildBalanceCheckOrRaise();
      profile.reset();
    }
    // Everything is written and nothing committed: a save that would break a
    // rule the account set kept is refused like a validation refusal, before
    // the journal has an entry of it.
    if (gate) {
      // The rebuild has just looked for a period 13, after the last write of
      // the periods.
      const std::vector<periods::Finding> findings =
          gate->NewFindings(plan.writeLedgerEntries ? std::optional(m_lCheckMultiplier == 13) : std::nullopt);
      if (!findings.empty()) {
        m_lRefusedRow = 0;
        message = GateRefusal(findings);
        return refuse();
      }
    }
    // A closed ledger with unchanged dates writes nothing and is no save, so
    // it has no entry either. The multiplier is the one the rebuild used.
    std::optional<contracts::JournalEntry> entry;
    if (journal && periods::SaveWrites(datesChanged, m_bClosed)) {
      entry = journal->Append(JournalUserOf(m_sToParse),
                              plan.writeLedgerEntries ? std::optional(m_lCheckMultiplier) : std::nullopt);
    }
    if (scope) {
      // What this save wrote is what the next one must find.
      SaveBaseline saved = m_saveBaseline.Reread(*m_cnConnection);
      attempt = UnconfirmedSave{saved,
                                entry ? std::optional(entry->id) : std::nullopt,
                                m_shownYear.SavedStarts(),
                                datesChanged,
                                plan.writeLedgerEntries,
                                periods::SaveWrites(datesChanged, m_bClosed),
                                txtCurYear.Text(),
                                txtCurPeriod.Text()};
      scope->Commit(std::move(entry));
      attempt.reset();
      m_saveBaseline = std::move(saved);
    }
    // The edits are stored: the next commit reports only edits made after it.
    if (datesChanged) ClearEditRecord();

    if (plan.writeLedgerEntries) {
      txtCurYear.SetTag(txtCurYear.Text());
      txtCurPeriod.SetTag(txtCurPeriod.Text());
    }
    // A closed ledger with unchanged dates wrote nothing: no save to report.
    if (periods::SaveWrites(datesChanged, m_bClosed)) m_bSaveSet = true;
    if (datesChanged) {
      platform::Ui().MessageBox(GetResString("会计期间修改成功！"), GetResString("Quorin提示"),
                                platform::MsgButtons::Ok, platform::MsgIcon::Information);
    }
    return true;
  } catch (platform::Error& e) {
    // The periods went back with the rest of the save.
    m_shownYear.SetSavedStarts(savedDatesBefore);
    // A lock wait ran out: another save of the account set, or a long
    // transaction elsewhere, holds it.
    if (e.Number() == contracts::kErrLockTimeout)
      e.SetDescription(GetResString("该账套正由其他用户保存，请稍后再试。"));
    // The server may have stored the save or not; only a fresh look tells.
    if (e.Number() == contracts::kErrCommitOutcomeUnknown) {
      m_unconfirmedSave = std::move(attempt);
      e.SetDescription(GetResString("提交保存时与数据库的连接中断，无法确定是否已保存。请重新打开对话框查看结果。"));
    }
    e.SetSource(e.Source() + kSaveProSource);
    throw;
  }
}

void frmFiscal::RebuildBalanceCheckOrRaise() {
  if (RebuildBalanceCheck()) return;
  std::exception_ptr pending = std::exchange(t_pendingRebuildError, nullptr);
  if (pending) std::rethrow_exception(pending);
  throw platform::Error(platform::kErrDatabase, "ICBal.FCheck 重建失败", "frmFiscal");
}

bool frmFiscal::RebuildBalanceCheck() {
  // One handler: a failure answers False and stays pending for SavePro.
  t_pendingRebuildError = nullptr;
  try {
    if (!m_cnConnection) throw platform::Error(platform::kErrInvalidCall, "数据库连接未打开", "frmFiscal");
    const contracts::Dialect& dialect = m_cnConnection->GetDialect();
    // 13 when any stored year has a period 13, else 12: FCheck orders every
    // stored period, whatever layout the start year (PeriodCount) or the year
    // shown has.
    m_lCheckMultiplier = contracts::Period13Stored(*m_cnConnection) ? 13 : 12;
    m_cnConnection->ExecuteBatch(dialect.RebuildBalanceCheck(*m_cnConnection, m_lCheckMultiplier));
    return true;
  } catch (const platform::Error&) {
    t_pendingRebuildError = std::current_exception();
    return false;
  }
}

}  // namespace ostrel::dialog
