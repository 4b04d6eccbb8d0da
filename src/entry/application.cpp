#include "entry/application.h"

#include <exception>

#include "dialog/frm_fiscal.h"

namespace ostrel::entry {

namespace {

// The host boundary: a step that fails is abandoned and the next one runs.
// Anything at all is caught here, since nothing may reach the host.
template <class Step>
void Skip(Step&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

Application::Application() = default;
Application::~Application() = default;

void Application::ParseContext(const std::string& s) {
  m_oParse.reset();
  m_oParse = std::make_shared<login::CParse>(login::ReadLoginContext(s));
}

bool Application::WinShow(const std::string& sToParse) noexcept {
  std::string context;
  std::unique_ptr<dialog::frmFiscal> form;
  bool showable = false;
  bool result = false;

  Skip([&] { context = sToParse; });
  Skip([&] { ParseContext(context); });
  Skip([&] { form = std::make_unique<dialog::frmFiscal>(); });
  // Without a dialog each of the dialog's steps fails and is skipped.
  Skip([&] {
    if (form) form->m_sToParse = context;
  });
  Skip([&] {
    if (form && m_oParse) form->SetLoginContext(m_oParse);
  });
  Skip([&] {
    if (form && m_oParse) form->m_strConnectString = m_oParse->ConStr();
  });
  Skip([&] {
    if (form) showable = form->RefreshPeriodDate(0, 0);
  });
  Skip([&] {
    if (form && showable) form->ShowModal();
  });
  Skip([&] {
    if (form) result = form->m_bSaveSet;
  });
  Skip([&] { form.reset(); });
  return result;
}

}  // namespace ostrel::entry
