// Application: the component's one public object. The host calls WinShow with
// the login-context string of the current user and account set; WinShow runs
// the dialog "会计期间" over that account set and answers whether settings
// were saved while it was open.
#pragma once

#include <memory>
#include <string>

#include "login/cparse.h"

namespace ostrel::entry {

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Each step is skipped when it fails and nothing reaches the caller: a
  // context without "ConnectString" leaves the connection string empty, the
  // dialog then reports the failed open itself and is not shown. The result is
  // the dialog's m_bSaveSet, false when it cannot be read. Returns only after
  // the dialog has closed.
  bool WinShow(const std::string& sToParse) noexcept;

  // The context parsed by the latest WinShow, null before the first; for hosts
  // and tests that want to see what was read.
  const login::CParse* Context() const noexcept { return m_oParse.get(); }

 private:
  void ParseContext(const std::string& s);

  // Shared with the dialog, which reads its journal's user from it.
  std::shared_ptr<login::CParse> m_oParse;
};

}  // namespace ostrel::entry
