// A save whose COMMIT got no answer: the server may have stored it. The next
// save looks before it compares the database with what the dialog loaded,
// which that save would otherwise make look like another user's change.
#include <utility>

#include "contracts/period_store.h"
#include "dialog/frm_fiscal.h"
#include "localisation/mdl_language.h"
#include "platform/ui_backend.h"

namespace ostrel::dialog {

bool frmFiscal::AdoptUnconfirmedSave() {
  UnconfirmedSave save = std::move(*m_unconfirmedSave);
  m_unconfirmedSave.reset();
  if (!m_cnConnection || !save.baseline.Stored(*m_cnConnection)) return false;
  // The entry is written in the save's own transaction: found, the save was
  // committed.
  if (save.journalId && !contracts::PeriodStore(*m_cnConnection).JournalHolds(*save.journalId)) return false;

  m_saveBaseline = std::move(save.baseline);
  if (save.datesChanged) {
    m_shownYear.SetSavedStarts(std::move(save.savedStarts));
    // Edits made since belong to the next commit and keep their record.
    if (!HasUnsavedDates()) ClearEditRecord();
  }
  if (save.ledgerWritten) {
    txtCurYear.SetTag(save.curYear);
    txtCurPeriod.SetTag(save.curPeriod);
  }
  if (save.writes) m_bSaveSet = true;
  platform::Ui().MessageBox(localisation::GetResString("重新连接后已确认：上次提交的保存已存入数据库。"),
                            localisation::GetResString("Quorin提示"), platform::MsgButtons::Ok,
                            platform::MsgIcon::Information);
  return true;
}

}  // namespace ostrel::dialog
