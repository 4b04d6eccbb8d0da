// The year a start-year step adds: the period updater's AddDate under the
// save's lock, journaled in the same transaction.
#include <optional>

#include "contracts/added_year_journal.h"
#include "contracts/period_store.h"
#include "contracts/save_scope.h"
#include "dialog/frm_fiscal.h"
#include "dialog/journal_user.h"
#include "platform/error.h"

namespace ostrel::dialog {

// Pass on. A save copies the other years into the work table and then
// replaces t_PeriodDate with the copy: a year committed between the two by
// another dialog would be deleted unseen. Holding the save's lock keeps the
// addition wholly before or after any save; the updater joins this
// transaction, and the entry is written in it, so that the year and the
// record of who added it are stored together or not at all.
void frmFiscal::AddYearForStep(contracts::IPeriodUpdater& updater, int32_t& lCurYear) {
  if (!m_cnConnection) throw platform::Error(platform::kErrInvalidCall, "没有打开的数据库连接", "frmFiscal");
  contracts::SaveScope scope(*m_cnConnection, m_strConnectString, contracts::ScopeKind::YearAddition);
  const int32_t year = lCurYear;
  const auto isStored = [&] { return contracts::PeriodStore(*m_cnConnection).YearStored(year); };
  const bool stored = isStored();
  updater.AddDate(m_strConnectString, lCurYear);
  if (!stored && isStored()) {
    // The updater may lay the year out with 13 periods beside a check column
    // of 12 (or take the last 13 away with the year it replaces): FCheck
    // would then give two periods one value. With the ledger open the column
    // follows the stored years in the same transaction, as after a save; a
    // closed ledger's column is left to the module that closed it.
    std::optional<int32_t> multiplier;
    if (!m_bClosed) {
      RebuildBalanceCheckOrRaise();
      multiplier = m_lCheckMultiplier;
    }
    contracts::AppendAddedYear(*m_cnConnection, JournalUserOf(LoginContext()), year, multiplier);
  }
  scope.Commit();
}

}  // namespace ostrel::dialog
