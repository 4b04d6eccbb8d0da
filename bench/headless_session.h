// The process as a host sets it up before WinShow, without a screen: the
// headless UI backend, the default host components, the host language "chs".
// One session per benchmark process; dialogs are opened the way WinShow opens
// them (RefreshPeriodDate(0, 0), then the activation of the modal show).
#pragma once

#include <memory>
#include <string>

#include "bench_account_set.h"
#include "dialog/frm_fiscal.h"
#include "platform/headless_ui.h"
#include "platform/registry.h"
#include "platform/ui_backend.h"

namespace ostrel::bench {

class HeadlessSession {
 public:
  HeadlessSession();
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  // A dialog on the account set, filled and activated; fails with a
  // platform::Error when RefreshPeriodDate answers False or a message box
  // came up (an account set the benchmark did not prepare as it meant to).
  std::unique_ptr<dialog::frmFiscal> OpenDialog(const std::string& connectString, const std::string& context);
  std::unique_ptr<dialog::frmFiscal> OpenDialog(const BenchAccountSet& set) {
    return OpenDialog(set.ConnectString(), set.Context());
  }

  // Fails unless the screen showed nothing since the last call; then forgets
  // what it recorded, so that long runs do not accumulate events.
  void ExpectNothingShown();

 private:
  platform::HeadlessUi m_ui;
  platform::ScopedUi m_scopedUi{m_ui};
  platform::ScopedRegistryOverride m_registry;
};

}  // namespace ostrel::bench
