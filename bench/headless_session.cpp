/*
 * Puts the process into the state a host would give it and opens dialogs that must come up
 * silently. The header's member order matters: the headless UI and the registry override are in
 * force before the constructor body registers anything. OpenDialog ends in ExpectNothingShown,
 * which clears the record on success, so the next check sees new events only.
 */
#include "headless_session.h"

#include "host/host_components.h"
#include "host/lang_info.h"
#include "host/language_components.h"
#include "platform/error.h"

namespace ostrel::bench {

HeadlessSession::HeadlessSession() {
  // Registered inside the override, which puts the registry back afterwards.
  host::RegisterHostComponents();
  host::RegisterLanguageComponents();
  host::SetHostLanguage("chs");
}

HeadlessSession::~HeadlessSession() {
  // Members are destroyed after this body, so the UI and the registry override are still in force
  // for this call.
  host::SetHostLanguage("");
}

std::unique_ptr<dialog::frmFiscal> HeadlessSession::OpenDialog(const std::string& connectString,
                                                               const std::string& context) {
  auto form = std::make_unique<dialog::frmFiscal>();
  form->m_sToParse = context;
  form->m_strConnectString = connectString;
  if (!form->RefreshPeriodDate(0, 0)) {
    throw platform::Error(platform::kErrInvalidCall, "RefreshPeriodDate answered False", "ostrel.bench");
  }
  form->Activate();
  // Checked after Activate, so that messages from the refresh and from the activation are both
  // caught.
  ExpectNothingShown();
  return form;
}

void HeadlessSession::ExpectNothingShown() {
  const auto boxes = m_ui.MessageBoxes();
  const auto notations = m_ui.Notations();
  if (!boxes.empty() || !notations.empty() || !m_ui.Unanswered().empty()) {
    const std::string text = !boxes.empty()       ? boxes.front().text
                             : !notations.empty() ? notations.front().text
                                                  : m_ui.Unanswered().front();
    // Thrown before the events are cleared, so they stay recorded. A message box is quoted ahead
    // of a notation, and that ahead of an unanswered entry.
    throw platform::Error(platform::kErrInvalidCall, "the dialog showed a message: " + text, "ostrel.bench");
  }
  m_ui.ClearEvents();
}

}  // namespace ostrel::bench
