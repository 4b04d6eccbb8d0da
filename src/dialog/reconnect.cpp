// A broken connection to the server is not kept for the rest of the dialog's
// life: the next save or load opens a new one.
#include <memory>
#include <utility>

#include "dialog/frm_fiscal.h"
#include "platform/error.h"

namespace ostrel::dialog {

// Pass on: one attempt; when it fails, the broken connection stays and the
// next save or load tries once more.
void frmFiscal::ReconnectIfLost() {
  if (!m_cnConnection || !m_cnConnection->Lost()) return;
  std::unique_ptr<contracts::Connection> fresh = contracts::OpenConnection(m_strConnectString);
  m_rsRecords.reset();
  m_cnConnection = std::move(fresh);
}

// A connection that broke while the dialog sat idle shows it only on its next
// statement: a first step that failed on it ran nothing, so it runs once more
// on a new connection.
void frmFiscal::ReconnectingOnce(const std::function<void()>& firstStep) {
  try {
    firstStep();
  } catch (const platform::Error&) {
    if (!m_cnConnection || !m_cnConnection->Lost()) throw;
    ReconnectIfLost();
    firstStep();
  }
}

}  // namespace ostrel::dialog
