// The login context parsed once for the dialog's own readers (the journal's
// user); the host components are handed m_sToParse itself, as their
// interfaces take it.
#include <memory>
#include <utility>

#include "dialog/frm_fiscal.h"

namespace ostrel::dialog {

void frmFiscal::SetLoginContext(std::shared_ptr<const login::CParse> parsed) {
  m_oLoginContext = std::move(parsed);
}

const login::CParse& frmFiscal::LoginContext() {
  // A host component may write to the string it is handed by reference: a
  // context that changed is read again.
  if (!m_oLoginContext || m_oLoginContext->PropsString() != m_sToParse) {
    m_oLoginContext = std::make_shared<const login::CParse>(login::ReadLoginContext(m_sToParse));
  }
  return *m_oLoginContext;
}

}  // namespace ostrel::dialog
